-- The desktop's staff list looks up the next training and medical check; the tests pick
-- questions by circuit.
CREATE INDEX IF NOT EXISTS obsluhy_pristi_skoleni ON obsluhy (pristi_skoleni);
CREATE INDEX IF NOT EXISTS obsluhy_pristi_lek_prohl ON obsluhy (pristi_lek_prohl);
CREATE INDEX IF NOT EXISTS testy_otazky_okruh ON testy_otázky (okruh);
