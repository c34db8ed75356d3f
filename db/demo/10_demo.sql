-- Demo practice: three providers and an administrator, rooms, lists, eight patients and a week of
-- entries of every kind, on every day of the week (today included, whatever the weekday), and
-- bookable appointment-type blocks in the coming weeks. Every date is relative to the week of
-- the day the demo is made (Monday = day 0), so the demo always shows this week. Meant for a
-- fresh database.
--
-- pswd_password holds the placeholder 'CHANGE-ME': the start script generates each password and
-- stores its scrambled form itself.

-- The day the demo is made: the server's date, or vl.demo_date when the session sets one (the
-- tests make the demo on days of their choosing).
CREATE OR REPLACE FUNCTION pg_temp.demo_today() RETURNS date LANGUAGE sql STABLE AS $$
    SELECT COALESCE(NULLIF(current_setting('vl.demo_date', true), '')::date, CURRENT_DATE)
$$;
CREATE OR REPLACE FUNCTION pg_temp.demo_monday() RETURNS date LANGUAGE sql STABLE AS $$
    SELECT date_trunc('week', pg_temp.demo_today())::date
$$;

-- Providers and users -------------------------------------------------------------------------

INSERT INTO provider_info (id, prov_lastname, pfirst_name, plast_name, discipline, archive, ExcludeFromScheduler)
VALUES ('AHARPER', 'Harper, Alice', 'Alice', 'Harper', 'Psychology', 0, 0),
       ('BNOLAN', 'Nolan, Ben', 'Ben', 'Nolan', 'Social Work', 0, 0),
       ('CREYES', 'Reyes, Carmen', 'Carmen', 'Reyes', 'Psychiatry', 0, 0);

-- Scheduler digit (9th): 3 write and delete, 1 read only, 5 write with all providers.
-- ADMIN is the administrator (access type 2) and no provider.
INSERT INTO passwords (pswd_user_id, pswd_password, pswd_type_of_access, pswd_screen_access, pswd_lg_ledger)
VALUES ('AHARPER', convert_to('CHANGE-ME', 'UTF8'), 1, '333333333', 0),
       ('BNOLAN', convert_to('CHANGE-ME', 'UTF8'), 0, '111111111', 0),
       ('CREYES', convert_to('CHANGE-ME', 'UTF8'), 1, '333333335', 0),
       ('ADMIN', convert_to('CHANGE-ME', 'UTF8'), 2, '333333333', 0);

-- Monday to Friday 8:00 to 17:00; Ben Nolan has Fridays off. Alice Harper and Carmen Reyes
-- also keep a weekend clinic, 8:00 to 13:00 (workdayvalue 1 Sunday .. 7 Saturday).
INSERT INTO ProvSched (providerid, workdayvalue, starttime, endtime)
SELECT p.id, w.d, CASE WHEN p.id = 'BNOLAN' AND w.d = 6 THEN 0 ELSE 480 END, 1020
FROM provider_info p CROSS JOIN (VALUES (2), (3), (4), (5), (6)) AS w(d);
INSERT INTO ProvSched (providerid, workdayvalue, starttime, endtime)
SELECT p.id, w.d, 480, 780
FROM provider_info p CROSS JOIN (VALUES (1), (7)) AS w(d)
WHERE p.id IN ('AHARPER', 'CREYES');

-- Lists ---------------------------------------------------------------------------------------

INSERT INTO Locations (Location) VALUES ('Main Office'), ('North Clinic'), ('Telehealth');
INSERT INTO rooms (room) VALUES ('Room 101'), ('Room 102'), ('Group Room'), ('Conference Room');
INSERT INTO Events (event) VALUES ('Staff Meeting'), ('Inservice'), ('Case Review');
INSERT INTO availability (avail) VALUES ('Lunch'), ('Out of Office'), ('Vacation'), ('Paperwork');

-- Colours are &HBBGGRR and clear of the status and kind codes.
INSERT INTO AptCategories (aptcategory, aptcategorycolor)
VALUES ('Intake Evaluation', 8421631),       -- &H8080FF
       ('Medication Evaluation', 16744576),  -- &HFF8080
       ('Family Session', 8454016);          -- &H80FF80

-- The update has usually listed these codes already, without a length: only the missing ones
-- are added, so no service shows twice, and a listed one gets its usual length, so choosing it
-- books a visit of that length.
CREATE TEMP TABLE demo_services (code, name, minutes) AS
VALUES ('90791', 'Psychiatric diagnostic evaluation', 60),
       ('90832', 'Psychotherapy, 30 minutes', 30),
       ('90834', 'Psychotherapy, 45 minutes', 45),
       ('90837', 'Psychotherapy, 60 minutes', 60),
       ('90847', 'Family psychotherapy with patient', 50),
       ('90853', 'Group psychotherapy', 90);
UPDATE Session_Types s SET sess_cpt_time = v.minutes
FROM demo_services v
WHERE lower(s.sess_cpt_code) = lower(v.code) AND COALESCE(s.sess_cpt_time, 0) <= 0;
INSERT INTO Session_Types (sess_cpt_code, sess_cpt_name, sess_cpt_time)
SELECT v.code, v.name, v.minutes
FROM demo_services v
WHERE NOT EXISTS (SELECT 1 FROM Session_Types s WHERE lower(s.sess_cpt_code) = lower(v.code));
DROP TABLE demo_services;

INSERT INTO facesheet (FacesheetId, facesheetitem, facesheetmask)
VALUES (2, 'Acct. #', NULL),
       (3, 'Phone', '(###) ###-####');

UPDATE Settings SET ALEnabled = 1, wordusage = 'Patient';

-- Patients ------------------------------------------------------------------------------------

INSERT INTO patient_info (id, last_name, first_name, middle_init, birth_date, sex, acctnbr, address, city, state,
                          zipcode, telephone_h, telephone_b, Other_Phone, Other_Phone_Type, EmailAddress,
                          incident_nbr, total_episodes, defaultcpt, provider_id, archive)
VALUES ('JS10001', 'Smith', 'John', 'A', '1979-04-12', 0, 'A1001', '12 Oak Street', 'Springfield', 'IL', '62701',
        '5550100001', '555010100112', '5550100901', 'Cell', 'john.smith@example.com', 1, 1, '90834', 'AHARPER', 0),
       ('MG10002', 'Garcia', 'Maria', '', '1985-09-30', 1, 'A1002', '48 Elm Avenue', 'Springfield', 'IL', '62702',
        '5550100002', '5550101002', '', '', 'maria.garcia@example.com', 1, 1, '90837', 'AHARPER', 0),
       ('RB10003', 'Brown', 'Robert', 'L', '1962-01-17', 0, 'A1003', '7 Pine Road', 'Riverton', 'IL', '62561',
        '5550100003', '', '', '', '', 1, 1, '90834', 'AHARPER', 0),
       ('LW10004', 'Wilson', 'Linda', '', '1990-06-05', 1, 'A1004', '301 Lake Drive', 'Springfield', 'IL', '62703',
        '5550100004', '', '5550100904', 'Cell', 'linda.wilson@example.com', 1, 1, '90832', 'AHARPER', 0),
       ('DM10005', 'Miller', 'David', 'J', '1971-11-23', 0, 'A1005', '19 Maple Court', 'Chatham', 'IL', '62629',
        '5550100005', '5550101005', '', '', '', 1, 1, '90837', 'CREYES', 0),
       ('SD10006', 'Davis', 'Sarah', '', '1998-02-14', 1, 'A1006', '5 Birch Lane', 'Springfield', 'IL', '62704',
        '5550100006', '', '', '', 'sarah.davis@example.com', 1, 1, '90834', 'CREYES', 0),
       ('MT10007', 'Taylor', 'Michael', 'R', '2004-08-08', 0, 'A1007', '88 Cedar Street', 'Sherman', 'IL', '62684',
        '5550100007', '', '', '', '', 1, 1, '90791', 'BNOLAN', 0),
       ('EA10008', 'Anderson', 'Emily', '', '1983-03-29', 1, 'A1008', '240 Willow Way', 'Springfield', 'IL', '62711',
        '5550100008', '5550101008', '', '', 'emily.anderson@example.com', 1, 1, '90847', 'BNOLAN', 0);

INSERT INTO incident_hx (patient_id, incident_nbr, provider_id, init_contact_date, treatment_program)
SELECT id, 1, provider_id, pg_temp.demo_monday() - 90, 'Outpatient'
FROM patient_info;

-- Carmen Reyes also sees one of Alice Harper's patients.
INSERT INTO PatientAccess (patientid, providerid) VALUES ('JS10001', 'CREYES');

-- Patient appointments ------------------------------------------------------------------------
-- ncolor: 49152 Kept, 192 Missed, 193 Patient Cancelled, 194 Therapist Cancelled,
-- 16777215 Checked-In, 16711681 Pending, 126322256 Tentative, 16711680 no status.

INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, CapptNote, CLOCATION, BLOCATEICO,
                          BremindIco, BTentIco, BPrivateIco, ncolor, patientid, PatientAcct, hphone, wphone,
                          allday, repeating, NoteID, CheckInTime)
SELECT v.prov, pg_temp.demo_monday() + v.day, v.st, v.en,
       p.last_name || ', ' || p.first_name || CASE WHEN p.middle_init <> '' THEN ' ' || p.middle_init || '.' ELSE '' END,
       v.cpt || '  ' || COALESCE((SELECT s.sess_cpt_name FROM Session_Types s WHERE lower(s.sess_cpt_code) = lower(v.cpt)
                                  ORDER BY s.sess_cpt_name LIMIT 1), '') || '|' || v.note,
       v.loc, CASE WHEN v.loc <> '' THEN 1 ELSE 0 END,
       0, CASE WHEN v.color = 126322256 THEN 1 ELSE 0 END, 0, v.color,
       p.id, p.acctnbr, p.telephone_h, p.telephone_b, 0, 0, 0,
       CASE WHEN v.color = 16777215
            THEN pg_temp.demo_monday() + v.day + make_interval(mins => v.st - 8) END
FROM (VALUES
    ('AHARPER', 0,  540,  600, 'JS10001', 49152,     '90834', 'Weekly session', 'Main Office'),
    ('AHARPER', 0,  600,  660, 'MG10002', 192,       '90837', '', 'Main Office'),
    ('AHARPER', 0,  780,  840, 'RB10003', 193,       '90834', 'Called in sick', 'Main Office'),
    ('AHARPER', 0,  840,  900, 'LW10004', 16711681,  '90832', '', 'Telehealth'),
    ('AHARPER', 1,  540,  600, 'DM10005', 194,       '90837', 'Provider in training', 'Main Office'),
    ('AHARPER', 1,  660,  720, 'SD10006', 16777215,  '90834', '', 'Main Office'),
    ('AHARPER', 2,  780,  840, 'MT10007', 16711681,  '90791', 'New referral', 'Main Office'),
    ('AHARPER', 3,  540,  600, 'EA10008', 126322256, '90847', 'Bring spouse', 'North Clinic'),
    ('AHARPER', 3,  600,  660, 'JS10001', 16711680,  '90834', '', ''),
    ('AHARPER', 4,  600,  690, 'MG10002', 49152,     '90837', '', 'Main Office'),
    ('AHARPER', 4,  840,  900, 'LW10004', 16711681,  '90832', '', 'Main Office'),
    ('CREYES',  0,  540,  600, 'DM10005', 16711681,  '90837', '', 'North Clinic'),
    ('CREYES',  1,  600,  660, 'SD10006', 49152,     '90834', 'Medication review', 'North Clinic'),
    ('CREYES',  2,  600,  630, 'EA10008', 16711681,  '90832', '', 'North Clinic'),
    ('CREYES',  3,  600,  660, 'LW10004', 192,       '90832', '', 'North Clinic'),
    ('CREYES',  3,  720,  780, 'JS10001', 16777215,  '90834', '', 'North Clinic'),
    ('BNOLAN',  0,  600,  660, 'MT10007', 49152,     '90791', '', 'Main Office'),
    ('BNOLAN',  1,  540,  600, 'EA10008', 16711681,  '90847', '', 'Main Office'),
    ('BNOLAN',  3,  660,  720, 'RB10003', 193,       '90834', '', 'Main Office'),
    -- The weekend clinic, so that every day of the week has entries.
    ('AHARPER', 5,  540,  600, 'SD10006', 16711681,  '90834', 'Saturday clinic', 'Main Office'),
    ('AHARPER', 5,  600,  660, 'JS10001', 16711680,  '90834', '', 'Main Office'),
    ('AHARPER', 5,  690,  750, 'EA10008', 126322256, '90847', '', 'Telehealth'),
    ('AHARPER', 6,  540,  600, 'MG10002', 16711681,  '90837', '', 'Telehealth'),
    ('AHARPER', 6,  630,  690, 'LW10004', 16711680,  '90832', 'First weekend visit', 'Main Office'),
    ('CREYES',  5,  540,  600, 'DM10005', 16711681,  '90837', '', 'North Clinic'),
    ('CREYES',  6,  600,  660, 'SD10006', 16711681,  '90834', '', 'North Clinic')
) AS v(prov, day, st, en, patient, color, cpt, note, loc)
JOIN patient_info p ON p.id = v.patient;

-- A repeating series (Monday, Wednesday, Friday); every member points at the head.
INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, CapptNote, CLOCATION, BLOCATEICO,
                          BremindIco, BTentIco, BPrivateIco, ncolor, patientid, PatientAcct, hphone, wphone,
                          allday, repeating, NoteID)
SELECT 'AHARPER', pg_temp.demo_monday() + d.day, 960, 1010, 'Brown, Robert L.',
       '90834  Psychotherapy, 45 minutes|Intensive phase', 'Main Office', 1, 0, 0, 0, 16711681,
       'RB10003', 'A1003', '5550100003', '', 0, 1, 0
FROM (VALUES (0), (2), (4)) AS d(day)
ORDER BY d.day;

UPDATE appointments
SET repeating_ref = (SELECT min(nkeyid) FROM appointments WHERE repeating = 1 AND patientid = 'RB10003')
WHERE repeating = 1 AND patientid = 'RB10003';

-- Availability blocks, appointment-type blocks and an activity without attendees ---------------
-- 16744703 availability; appttype 4 with the category colour as ncolor; 16777088 activity.

INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, CapptNote, CLOCATION, BLOCATEICO,
                          BremindIco, BTentIco, BPrivateIco, ncolor, appttype, allday, repeating, NoteID)
SELECT v.prov, pg_temp.demo_monday() + v.day, v.st, v.en, v.txt, '|' || v.note,
       v.loc, CASE WHEN v.loc <> '' THEN 1 ELSE 0 END, 0, 0, 0,
       COALESCE(c.aptcategorycolor, v.color), CASE WHEN c.aptcategorycolor IS NOT NULL THEN 4 END,
       v.allday, 0, 0
FROM (VALUES
    ('AHARPER', 0,  720,  780, 'Lunch',                 16744703, '',            '', 0),
    ('AHARPER', 3,  780, 1020, 'Out of Office',         16744703, 'Conference',  '', 0),
    ('AHARPER', 2,  480,  720, 'Intake Evaluation',     NULL,     '',            'Main Office', 0),
    ('CREYES',  2,  660,  780, 'Medication Evaluation', NULL,     '',            'North Clinic', 0),
    ('CREYES',  4,  480, 1020, 'Vacation',              16744703, '',            '', 1),
    ('AHARPER', 4,  720,  780, 'Inservice',             16777088, 'Documentation update', 'Main Office', 0)
) AS v(prov, day, st, en, txt, color, note, loc, allday)
LEFT JOIN AptCategories c ON v.color IS NULL AND c.aptcategory = v.txt;

-- The weekly blocks of the coming four weeks that intakes, medication evaluations and family
-- sessions are booked into: the first free slot of a type is found in them.
INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, CapptNote, CLOCATION, BLOCATEICO,
                          BremindIco, BTentIco, BPrivateIco, ncolor, appttype, allday, repeating, NoteID)
SELECT v.prov, pg_temp.demo_monday() + 7 * w.n + v.day, v.st, v.en, c.aptcategory, '|', v.loc, 1, 0, 0, 0,
       c.aptcategorycolor, 4, 0, 0, 0
FROM generate_series(1, 4) AS w(n)
CROSS JOIN (VALUES ('AHARPER', 2, 480, 720, 'Intake Evaluation', 'Main Office'),
                   ('CREYES', 2, 660, 780, 'Medication Evaluation', 'North Clinic'),
                   ('BNOLAN', 3, 840, 960, 'Family Session', 'Main Office')) AS v(prov, day, st, en, category, loc)
JOIN AptCategories c ON c.aptcategory = v.category;

-- Group session with its members -------------------------------------------------------------
-- Alice Harper leads the group; both members joined a quarter ago and have no end date.

INSERT INTO Groups (GroupName, Leader) VALUES ('Tuesday Coping Skills Group', 'AHARPER');
INSERT INTO GroupMembers (GroupID, PatientID, startDate, enddate, activestatus)
SELECT g.GroupID, m.patient, pg_temp.demo_monday() - 90, NULL, 1
FROM Groups g CROSS JOIN (VALUES ('JS10001'), ('MG10002')) AS m(patient)
WHERE g.GroupName = 'Tuesday Coping Skills Group';

WITH session AS (
    INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, CapptNote, CLOCATION,
                              BLOCATEICO, BremindIco, BTentIco, BPrivateIco, ncolor, allday, repeating, NoteID)
    VALUES ('AHARPER', pg_temp.demo_monday() + 1, 840, 930, 'Tuesday Coping Skills Group',
            '|Relaxation techniques|||', 'Main Office', 1, 0, 0, 0, 12632064, 0, 0, 0)
    RETURNING nkeyid
)
INSERT INTO AppointmentsGroup (nKeyId, PatientId, PatientAcct, PatientName, Kept, GroupId, HPhone)
SELECT session.nkeyid, p.id, p.acctnbr, p.last_name || ', ' || p.first_name, 0, g.GroupID, p.telephone_h
FROM session CROSS JOIN Groups g
JOIN GroupMembers m ON m.GroupID = g.GroupID
JOIN patient_info p ON p.id = m.PatientID
WHERE g.GroupName = 'Tuesday Coping Skills Group';

-- Activity with attendee providers ------------------------------------------------------------

WITH activity AS (
    INSERT INTO appointments (clinicianid, dapptdate, nStartTime, nEndTime, cappttext, CapptNote, CLOCATION,
                              BLOCATEICO, BremindIco, BTentIco, BPrivateIco, ncolor, allday, repeating, NoteID)
    VALUES ('~EVT', pg_temp.demo_monday() + 2, 900, 960, 'Staff Meeting',
            '|Quarterly planning', 'Main Office', 1, 0, 0, 0, 16777088, 0, 0, 0)
    RETURNING nkeyid
)
INSERT INTO AppointmentsEvents (nkeyid, clinicianid)
SELECT activity.nkeyid, p.id FROM activity CROSS JOIN provider_info p;

-- Room bookings -------------------------------------------------------------------------------
-- The booking text is the provider's name for a patient entry, else the entry's text.

INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext, CroomNOTE, apptid)
SELECT r.roomid, a.dapptdate, a.nStartTime, a.nEndTime,
       CASE WHEN a.patientid IS NOT NULL THEN pr.prov_lastname ELSE a.cappttext END, '', a.nkeyid
FROM (VALUES
    ('AHARPER', 0, 540, 'Room 101'),
    ('AHARPER', 1, 660, 'Room 101'),
    ('AHARPER', 1, 840, 'Group Room'),
    ('~EVT',    2, 900, 'Conference Room'),
    ('AHARPER', 2, 780, 'Room 101'),
    ('AHARPER', 4, 600, 'Room 101'),
    ('CREYES',  1, 600, 'Room 102'),
    ('BNOLAN',  0, 600, 'Room 102')
) AS v(prov, day, st, room)
JOIN appointments a ON a.clinicianid = v.prov
                   AND a.dapptdate = pg_temp.demo_monday() + v.day
                   AND a.nStartTime = v.st
JOIN rooms r ON r.room = v.room
LEFT JOIN provider_info pr ON pr.id = a.clinicianid
WHERE lower(COALESCE(a.CLOCATION, '')) <> 'telehealth';  -- a video visit needs no room

-- A booking made in the room scheduler alone.
INSERT INTO roomschedule (croomid, nApptDate, nStartTime, nEndTime, croomtext, CroomNOTE, apptid)
SELECT roomid, pg_temp.demo_monday() + 3, 780, 900, 'Supervision', 'Reserved by the front desk', 0
FROM rooms WHERE room = 'Room 102';

-- To-do lists ---------------------------------------------------------------------------------

INSERT INTO ToDo (ToDo, Notes, Priority, DateEntered, datedue, Completed, ClinicianId)
VALUES ('Sign last week''s notes', NULL, 3, pg_temp.demo_monday(),
        pg_temp.demo_monday() + 1, 0, 'AHARPER'),
       ('Call back Maria Garcia about the missed session', 'Offer Thursday or Friday morning', 4,
        pg_temp.demo_monday(), pg_temp.demo_monday() + 2, 0, 'AHARPER'),
       ('Review group roster', NULL, 1, pg_temp.demo_monday() - 3, NULL, 1, 'AHARPER'),
       ('Renew prescribing certificate', NULL, 2, pg_temp.demo_monday(),
        pg_temp.demo_monday() + 30, 0, 'CREYES');
