-- One photo row per person: AnexosG is found by (tipo, idG), and the photo
-- is stored by one insert-or-update on that pair. Servers whose table was
-- made before the key existed may hold several rows for one pair (two
-- workstations saving the same photo at once): the newest row stays, as
-- the last save wins, and the key keeps it that way from now on.
-- Both statements are safe to run again.

USE SOCIOS2;

DELETE older FROM AnexosG older
    JOIN AnexosG newer ON newer.tipo = older.tipo AND newer.idG = older.idG AND newer.id > older.id;

ALTER TABLE AnexosG
    ADD UNIQUE KEY IF NOT EXISTS uq_anexosg_tipo_idg (tipo, idG);
