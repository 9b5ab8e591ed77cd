-- The due list's ids are no longer given out by the database: each rebuild numbers its rows
-- from 1. The rows are kept.
ALTER TABLE revizeneprovedene ALTER COLUMN id DROP IDENTITY IF EXISTS;
@NEXT_ID(revizeneprovedene)@;
-- The list's number, which each rebuild raises; the list stored now is number 0.
ALTER TABLE revizeneprovedene_vypocet ADD COLUMN IF NOT EXISTS cislo_seznamu INTEGER NOT NULL DEFAULT 0;
