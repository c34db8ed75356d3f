-- Patients, their treatment episodes, extra provider access and the site's patient field settings.

-- Patient ids are two letters and a number ("JS12345"); they are carried as text everywhere.
CREATE TABLE patient_info (
    id               varchar(20) NOT NULL,
    last_name        varchar(30),
    first_name       varchar(15),
    middle_init      varchar(1),
    salutation       varchar(10),
    birth_date       timestamp(3),
    sex              smallint,         -- 0 male, 1 female
    acctnbr          varchar(20),
    address          varchar(255),
    city             varchar(20),
    state            varchar(3),
    zipcode          varchar(10),
    -- Phones hold only the typed digits; the site's mask lays them out when shown.
    telephone_h      varchar(20),
    telephone_b      varchar(30),      -- number followed by the extension
    Other_Phone      varchar(20),
    Other_Phone_Type varchar(20),
    EmailAddress     varchar(100),
    -- The current episode; notes and the episode history use the same number.
    incident_nbr     integer,
    total_episodes   integer,
    defaultcpt       varchar(20),
    provider_id      varchar(20),      -- the patient's own provider
    archive          smallint DEFAULT 0,
    CONSTRAINT PK_patient_info PRIMARY KEY (id)
);

CREATE INDEX IX_patient_info_name ON patient_info (last_name, first_name, middle_init);
CREATE INDEX IX_patient_info_provider ON patient_info (provider_id);

-- One row per treatment episode of a patient.
CREATE TABLE incident_hx (
    patient_id        varchar(20),
    incident_nbr      integer,
    provider_id       varchar(20),
    init_contact_date timestamp(3),
    treatment_program varchar(100)
);

CREATE INDEX IX_incident_hx_patient ON incident_hx (patient_id, incident_nbr);

-- Providers other than the patient's own who may see the patient.
CREATE TABLE PatientAccess (
    patientid  varchar(20),
    providerid varchar(20)
);

CREATE INDEX IX_PatientAccess_provider ON PatientAccess (providerid, patientid);

-- The site's labels and input masks of patient fields: entry 2 is the account number,
-- entry 3 the phone number.
CREATE TABLE facesheet (
    FacesheetId   integer NOT NULL,
    facesheetitem varchar(50),
    facesheetmask varchar(50),
    CONSTRAINT PK_facesheet PRIMARY KEY (FacesheetId)
);
