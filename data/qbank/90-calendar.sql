-- One row per day from 2010-01-01 to 2040-12-31. Date_ID is the day key: days since
-- 1904-01-01 (a Friday), from calendar dates only. FirstDayOfWeek_ID is the key of the Monday
-- of that day's week (strftime %w: 0 is Sunday).

INSERT INTO Calendar (Date_ID, FirstDayOfWeek_ID, SQLDate)
WITH RECURSIVE Days(SQLDate) AS (
  SELECT '2010-01-01'
  UNION ALL
  SELECT date(SQLDate, '+1 day') FROM Days WHERE SQLDate < '2040-12-31'
),
Keyed(SQLDate, Date_ID, Weekday) AS (
  SELECT SQLDate,
         CAST(julianday(SQLDate) - julianday('1904-01-01') AS INTEGER),
         CAST(strftime('%w', SQLDate) AS INTEGER)
  FROM Days
)
SELECT Date_ID, Date_ID - (Weekday + 6) % 7, SQLDate FROM Keyed;
