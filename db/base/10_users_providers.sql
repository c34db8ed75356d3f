-- Users, providers and the provider work schedule.
-- User and provider ids are the same text for a provider (passwords.pswd_user_id = provider_info.id).

CREATE TABLE passwords (
    pswd_user_id        varchar(20) NOT NULL,
    -- Kept in the product's reversible scramble; the scramble can yield NUL and bytes that are no
    -- valid text, so the column holds bytes, not text.
    pswd_password       bytea,
    -- 2 = administrator; below 1 the patient lists show only the shown provider's patients.
    pswd_type_of_access smallint,
    -- One digit per program area, counted from 1: 5 patient records, 6 notes, 9 scheduler.
    pswd_screen_access  varchar(50),
    pswd_lg_ledger      smallint,
    CONSTRAINT PK_passwords PRIMARY KEY (pswd_user_id)
);

CREATE TABLE provider_info (
    id                   varchar(20) NOT NULL,
    -- The display name shown in every calendar, list and status line.
    prov_lastname        varchar(50),
    pfirst_name          varchar(30),
    plast_name           varchar(30),
    discipline           varchar(50),
    archive              smallint DEFAULT 0,
    -- 1 keeps the provider out of the pickers and the all-providers view (except for himself).
    ExcludeFromScheduler smallint,
    CONSTRAINT PK_provider_info PRIMARY KEY (id)
);

CREATE INDEX IX_provider_info_lastname ON provider_info (prov_lastname);

-- Work hours per weekday; a weekday without a row has no schedule, a starttime of 0 or Null is a
-- day off. Times are minutes after midnight.
CREATE TABLE ProvSched (
    providerid   varchar(20),
    workdayvalue smallint,          -- 1 Sunday .. 7 Saturday
    starttime    integer,
    endtime      integer
);

CREATE INDEX IX_ProvSched_provider ON ProvSched (providerid, workdayvalue);
