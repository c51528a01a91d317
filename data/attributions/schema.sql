-- Credits for the outside works the program uses, shown on the About window's Attributions
-- page. One file serves several editions: a record is listed by the editions named in Apps.
CREATE TABLE Attributions (
  Attr_ID     INTEGER PRIMARY KEY,
  Type        TEXT,
  Item        TEXT NOT NULL,
  ItemLink    TEXT,
  Author      TEXT,
  AuthorLink  TEXT,
  License     TEXT,
  LicenseLink TEXT,
  Source      TEXT,
  Apps        TEXT
);
