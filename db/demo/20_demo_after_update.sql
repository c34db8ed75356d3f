-- Demo data for tables and columns that the update chain adds. Each part runs only when its
-- table or column is there, so the demo still loads on a chain that lacks some steps.

CREATE FUNCTION pg_temp.demo_has(tbl text, col text DEFAULT NULL) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (
        SELECT 1
        FROM pg_class c
        JOIN pg_namespace n ON n.oid = c.relnamespace
        LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
                                AND lower(a.attname) = lower(col)
        WHERE n.nspname = current_schema()
          AND c.relkind = 'r'
          AND lower(c.relname) = lower(tbl)
          AND (col IS NULL OR a.attname IS NOT NULL))
$$;

-- The day the demo is made, as in 10_demo.sql.
CREATE OR REPLACE FUNCTION pg_temp.demo_today() RETURNS date LANGUAGE sql STABLE AS $$
    SELECT COALESCE(NULLIF(current_setting('vl.demo_date', true), '')::date, CURRENT_DATE)
$$;

DO $$
BEGIN
    -- The shown day starts with the work hours (8:00), not an hour into them.
    IF pg_temp.demo_has('User_Preferences', 'UP_PD_Value') THEN
        UPDATE User_Preferences SET UP_PD_Value = '8'
        WHERE lower(UP_Pref_Category) = 'schedulergeneral' AND lower(UP_Pref_Detail) = 'starttime';
        INSERT INTO User_Preferences (UP_UserID, UP_Pref_Category, UP_Pref_Detail, UP_PD_Value)
        SELECT '![ALL]!', 'SchedulerGeneral', 'StartTime', '8'
        WHERE NOT EXISTS (SELECT 1 FROM User_Preferences
                          WHERE lower(UP_Pref_Category) = 'schedulergeneral' AND lower(UP_Pref_Detail) = 'starttime');
    END IF;

    -- Appointment categories: a type block carries its category colour in both columns.
    IF pg_temp.demo_has('appointments', 'appointment_type') THEN
        UPDATE appointments SET appointment_type = ncolor WHERE appttype = 4;
        UPDATE appointments SET appointment_type = c.aptcategorycolor
        FROM AptCategories c
        WHERE appointments.appttype IS NULL
          AND ((c.aptcategory = 'Intake Evaluation' AND appointments.CapptNote LIKE '90791%')
            OR (c.aptcategory = 'Family Session' AND appointments.CapptNote LIKE '90847%'));
    END IF;

    -- Creation and change stamps.
    IF pg_temp.demo_has('appointments', 'createddate') THEN
        UPDATE appointments
        SET createddate = date_trunc('week', pg_temp.demo_today()::timestamp) - interval '7 days' + interval '9 hours',
            createduid = 'ADMIN',
            lastmodifieddate = date_trunc('week', pg_temp.demo_today()::timestamp) - interval '7 days' + interval '9 hours',
            lastmodifieduid = 'ADMIN';
    END IF;

    -- A reminder alarm ten minutes before one appointment.
    IF pg_temp.demo_has('appointments', 'ReminderTime') THEN
        UPDATE appointments SET BremindIco = 1, ReminderTime = nStartTime - 10
        WHERE clinicianid = 'AHARPER' AND patientid = 'LW10004'
          AND dapptdate = date_trunc('week', pg_temp.demo_today())::date + 4;
    END IF;

    -- Courtesy-call results (codes of the courtesy-call service: 101 answered, 104 no answer,
    -- 106 confirmed).
    IF pg_temp.demo_has('appointments', 'CourtesyCallStatus') THEN
        UPDATE appointments SET CourtesyCallStatus = '106'
        WHERE clinicianid = 'AHARPER' AND patientid = 'LW10004'
          AND dapptdate = date_trunc('week', pg_temp.demo_today())::date + 4;
        UPDATE appointments SET CourtesyCallStatus = '104'
        WHERE clinicianid = 'BNOLAN' AND patientid = 'EA10008'
          AND dapptdate = date_trunc('week', pg_temp.demo_today())::date + 1;
    END IF;
    UPDATE AppointmentsGroup SET CourtesyCallStatus = '101' WHERE PatientId = 'MG10002';

    -- The practice's holidays of the year: the fixed ones repeat every year, the ones that
    -- fall on a weekday of a month are this year's. Nothing is booked on them.
    IF pg_temp.demo_has('Holidays', 'HolidayRepeat') THEN
        INSERT INTO Holidays (Holiday, HolidayDate, HolidayRepeat)
        SELECT h.name, h.day, h.repeats
        FROM (SELECT extract(year FROM pg_temp.demo_today())::int AS y) AS t
        CROSS JOIN LATERAL (VALUES
            ('New Year''s Day', make_date(t.y, 1, 1), 1),
            -- the last Monday of May, the first of September, the fourth Thursday of November
            ('Memorial Day', make_date(t.y, 5, 31) - (extract(isodow FROM make_date(t.y, 5, 31))::int - 1), 0),
            ('Independence Day', make_date(t.y, 7, 4), 1),
            ('Labor Day', make_date(t.y, 9, 1) + (8 - extract(isodow FROM make_date(t.y, 9, 1))::int) % 7, 0),
            ('Thanksgiving Day', make_date(t.y, 11, 1) + (11 - extract(isodow FROM make_date(t.y, 11, 1))::int) % 7 + 21, 0),
            ('Christmas Day', make_date(t.y, 12, 25), 1)) AS h(name, day, repeats);
        CREATE TEMP TABLE demo_off ON COMMIT DROP AS
        SELECT a.nkeyid FROM appointments a JOIN Holidays h
          ON a.dapptdate::date = h.HolidayDate::date
          OR (h.HolidayRepeat = 1 AND to_char(a.dapptdate, 'MMDD') = to_char(h.HolidayDate, 'MMDD'));
        DELETE FROM roomschedule r USING Holidays h
        WHERE r.nApptDate::date = h.HolidayDate::date
           OR (h.HolidayRepeat = 1 AND to_char(r.nApptDate, 'MMDD') = to_char(h.HolidayDate, 'MMDD'));
        DELETE FROM AppointmentsGroup WHERE nKeyId IN (SELECT nkeyid FROM demo_off);
        DELETE FROM AppointmentsEvents WHERE nkeyid IN (SELECT nkeyid FROM demo_off);
        DELETE FROM appointments WHERE nkeyid IN (SELECT nkeyid FROM demo_off);
        -- A series whose first day was a holiday starts with its next member.
        UPDATE appointments a SET repeating_ref = s.head
        FROM (SELECT patientid, min(nkeyid) AS head FROM appointments WHERE repeating = 1 GROUP BY patientid) AS s
        WHERE a.repeating = 1 AND a.patientid = s.patientid;
    END IF;

    -- Patient alerts shown when an appointment is booked and at check-in.
    IF pg_temp.demo_has('Patient_Alerts', 'Status') THEN
        INSERT INTO Patient_Alerts (patient_id, alert_type, Alert, BeginDate, EndDate, Status)
        VALUES ('SD10006', 'Check-In', 'Please collect the updated insurance card.', NULL, NULL, 1),
               ('JS10001', 'Appointment', 'Prefers morning appointments.',
                date_trunc('week', pg_temp.demo_today()::timestamp) - interval '30 days',
                date_trunc('week', pg_temp.demo_today()::timestamp) + interval '60 days', 1);
    END IF;
END
$$;
