-- The version row of the product database, as a 9.0 database carries it. The update program
-- reads dbversion, makes it a whole-number column (step 901) and stamps the new version.
CREATE TABLE version_info (
    version   varchar(20),
    DBVersion double precision
);

INSERT INTO version_info (version, DBVersion) VALUES ('9.0', 90000);
