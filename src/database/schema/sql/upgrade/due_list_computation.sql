-- The choices of the computation that wrote revizeneprovedene: its horizon, operator and
-- centre (0: all). One row, written together with the list.
CREATE TABLE IF NOT EXISTS revizeneprovedene_vypocet (
    id               INTEGER PRIMARY KEY CHECK (id = 1),
    datum            DATE NOT NULL,
    id_provozovatele INTEGER NOT NULL DEFAULT 0,
    id_strediska     INTEGER NOT NULL DEFAULT 0
);
-- A list written before has no stored choices: the next run writes both.
DELETE FROM revizeneprovedene;
