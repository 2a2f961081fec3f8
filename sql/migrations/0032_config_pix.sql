-- The union's Pix receiving account, printed as a Pix charge on charge
-- letters and dues receipts: the key (as the payload carries it), and the
-- receiver's name and city as typed (the payload cuts them to its limits).
-- An empty key means the union prints no Pix charge. Safe to run again.

USE SOCIOS2;

ALTER TABLE Config
    ADD COLUMN IF NOT EXISTS pixChave  VARCHAR(77) NOT NULL DEFAULT '',
    ADD COLUMN IF NOT EXISTS pixNome   VARCHAR(60) NOT NULL DEFAULT '',
    ADD COLUMN IF NOT EXISTS pixCidade VARCHAR(50) NOT NULL DEFAULT '';
