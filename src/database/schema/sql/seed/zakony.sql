-- Sample entries of laws (sample content: the headings and texts are not those of real regulations).
INSERT INTO zakony (rozcleneni, nadpis, zakon_plne_zneni)
VALUES ('Zákony (ukázka)', 'Ukázkový předpis A – bezpečnost práce (ukázkový záznam)', '<html><body><h3>Ukázkový předpis A</h3><p>Ukázkový záznam. Znění skutečného předpisu zde uloženo není.</p></body></html>');
INSERT INTO zakony (rozcleneni, nadpis, zakon_plne_zneni)
VALUES ('Zákony (ukázka)', 'Ukázkový předpis B – vyhrazená technická zařízení (ukázkový záznam)', '<html><body><h3>Ukázkový předpis B</h3><p>Ukázkový záznam. Znění skutečného předpisu zde uloženo není.</p></body></html>');
INSERT INTO zakony (rozcleneni, nadpis, zakon_plne_zneni)
VALUES ('Vyhlášky (ukázka)', 'Ukázková vyhláška C – tlaková zařízení (ukázkový záznam bez textu)', NULL);
INSERT INTO zakony (rozcleneni, nadpis, zakon_plne_zneni)
VALUES ('Nařízení vlády (ukázka)', 'Ukázkové nařízení Č – čeština v nadpisu (ukázkový záznam)', '<html><body><h3>Ukázkové nařízení Č</h3><p>Ukázkový záznam. Znění skutečného předpisu zde uloženo není.</p></body></html>');
