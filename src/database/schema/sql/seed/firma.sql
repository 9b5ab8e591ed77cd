-- The one company row: empty texts, number series at 00000 (column defaults).
INSERT INTO firma (nazev) VALUES ('');
