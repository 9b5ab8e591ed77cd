-- The company record becomes the one row with key 1: the lowest id is kept, a missing row is added.
DELETE FROM firma WHERE id <> (SELECT min(id) FROM firma);
UPDATE firma SET id = 1;
INSERT INTO firma (id) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM firma);
ALTER TABLE firma ALTER COLUMN id DROP IDENTITY IF EXISTS;
ALTER TABLE firma ADD CONSTRAINT firma_id_check CHECK (id = 1);
