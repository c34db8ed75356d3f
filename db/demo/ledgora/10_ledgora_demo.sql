-- The demo practice's Ledgora database: three providers, a few clients with their billing
-- details, charge codes, and a calendar around the week of the day the demo is made (the
-- server's date, or vl.demo_date when the session sets one).
CREATE OR REPLACE FUNCTION pg_temp.demo_today() RETURNS date LANGUAGE sql STABLE AS $$
    SELECT COALESCE(NULLIF(current_setting('vl.demo_date', true), '')::date, CURRENT_DATE)
$$;
INSERT INTO DefaultFieldValues (dfltfieldname, DfltValue) VALUES ('DBID', 'LEDGORA-DEMO');

INSERT INTO Providers (ProvId, ProvLastName, ProvFirstName)
VALUES (1, 'Harper', 'Alice'), (2, 'Reyes', 'Carmen'), (3, 'Nolan', 'Ben');

INSERT INTO TransactionCodes (TranId, TranName, TranDescription, TranType)
VALUES (1, '90834', 'Psychotherapy, 45 minutes', 'C'),
       (2, '90837', 'Psychotherapy, 60 minutes', 'C'),
       (3, '90791', 'Diagnostic evaluation', 'C'),
       (4, 'PMT', 'Payment', 'P');

INSERT INTO Clients (ClntId, ClntLastName, ClntFirstName, clntMr, clntaddressone, clntcity, clntstate, clntzipcode,
                     clntHomePhone, clntworkphone, clntworkext, clntemailaddress, clntusualfee, ClntFeeAdjustment,
                     clntcurrentbalance, TranIDQuickCharge, ProvId)
VALUES (1, 'Smith', 'John', 'Mr.', '12 Oak Street', 'Springfield', 'IL', '62701', '(555) 010-0001', '(555) 010-1001',
        '12', 'john.smith@example.com', 120, 20, 45, '1', 1),
       (2, 'Garcia', 'Maria', 'Ms.', '48 Elm Avenue', 'Springfield', 'IL', '62702', '(555) 010-0002', NULL, NULL,
        'maria.garcia@example.com', 150, 0, 0, '2', 1),
       (3, 'Okafor', 'Daniel', 'Mr.', '7 Pine Road', 'Chatham', 'IL', '62629', '(555) 010-0003', NULL, NULL, NULL,
        NULL, NULL, NULL, '1', 2);
SELECT setval(pg_get_serial_sequence('clients', 'clntid'), 3);
SELECT setval(pg_get_serial_sequence('providers', 'provid'), 3);
SELECT setval(pg_get_serial_sequence('transactioncodes', 'tranid'), 4);

INSERT INTO ClientChargeDistributions (ClntID, CDisType, cdispercentdue) VALUES (1, 0, 20);
INSERT INTO InsuranceCompanies (insrname) VALUES ('Prairie Health Plan');
INSERT INTO ClientInsurancePolicies (clntid, insrid, cpoltype, cpolactiveind) VALUES (1, 1, 'P', 1), (2, 1, 'S', 1);

-- The visits of this week and the next, Monday to Friday, each day its own: none on the
-- weekend or on the practice's holidays (those of the product demo). One is charged already.
INSERT INTO ClientTransactions (ClntID, TranID, ProvId, CtrnDate, CtrnTime, CtrnDuration, CtrnStatus, ctrnNotes,
                                appt_status, DateCreated, UserIDCreated, LastModifiedDate, UserIdLastModified)
SELECT c.client, c.code, c.prov, d.day, d.day + c.at, c.length,
       CASE WHEN d.day < pg_temp.demo_today() AND c.client = 1 THEN 'C' ELSE 'S' END,
       c.notes, 1, LOCALTIMESTAMP(0), 1, LOCALTIMESTAMP(0), 1
FROM (SELECT w.n, CAST(date_trunc('week', pg_temp.demo_today()) + w.n * interval '7 days' + v.wd * interval '1 day' AS date) AS day,
             v.wd
      FROM generate_series(0, 1) AS w(n) CROSS JOIN generate_series(0, 4) AS v(wd)) d
JOIN (VALUES (0, 1, 1, 1, time '09:00', 45, 'Bring the intake forms'),
             (0, 2, 2, 1, time '11:00', 60, NULL),
             (0, 3, 3, 2, time '10:00', 60, NULL),
             (1, 2, 2, 1, time '09:00', 60, NULL),
             (1, 3, 1, 2, time '14:00', 45, NULL),
             (2, 1, 1, 1, time '10:00', 45, NULL),
             (3, 3, 1, 2, time '09:00', 45, 'Running late, called ahead'),
             (3, 2, 2, 1, time '13:30', 60, NULL),
             (3, 1, 1, 1, time '15:00', 45, NULL),
             (4, 2, 2, 3, time '10:00', 60, 'Evaluation follow-up')) AS c(wd, client, code, prov, at, length, notes)
  ON c.wd = d.wd
WHERE NOT EXISTS (
    SELECT 1
    FROM (SELECT extract(year FROM d.day)::int AS y) AS t
    CROSS JOIN LATERAL (VALUES
        (make_date(t.y, 1, 1)),
        (make_date(t.y, 5, 31) - (extract(isodow FROM make_date(t.y, 5, 31))::int - 1)),
        (make_date(t.y, 7, 4)),
        (make_date(t.y, 9, 1) + (8 - extract(isodow FROM make_date(t.y, 9, 1))::int) % 7),
        (make_date(t.y, 11, 1) + (11 - extract(isodow FROM make_date(t.y, 11, 1))::int) % 7 + 21),
        (make_date(t.y, 12, 25))) AS h(day)
    WHERE h.day = d.day);

-- A weekly supervision of Harper and Reyes on Wednesdays since a month ago, and a one-off
-- training on the first working day from the demo's day on (never a weekend or a holiday).
INSERT INTO RecurringEvents (RecrId, RecrPattern, RecrWeeklyWeeks, RecrWeeklyWedInd) VALUES (1, 1, 1, 1);
SELECT setval(pg_get_serial_sequence('recurringevents', 'recrid'), 1);
WITH days AS (
    SELECT CAST(date_trunc('week', pg_temp.demo_today()) AS date) - 26 AS supervision,
           COALESCE((SELECT min(CtrnDate) FROM ClientTransactions WHERE CtrnDate >= pg_temp.demo_today()),
                    pg_temp.demo_today()) AS training
)
INSERT INTO CalendarEvents (CEveId, CEveName, CEveDate, CEveEndDate, CEveTime, CEveDuration, RecrId)
SELECT 1, 'Supervision', supervision, NULL, supervision + time '13:00', 60, 1 FROM days
UNION ALL
SELECT 2, 'Staff training', training, training, training + time '15:00', 90, NULL FROM days;
SELECT setval(pg_get_serial_sequence('calendarevents', 'ceveid'), 2);
INSERT INTO CalendarProviderEvents (CEveId, ProvId) VALUES (1, 1), (1, 2), (2, 1), (2, 2), (2, 3);
