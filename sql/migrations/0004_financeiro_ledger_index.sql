-- The member's ledger lists every live month with its value and receipt
-- number. With those two columns in the member's index the ledger, the
-- check for months already paid and the count of the good-standing rule are
-- read from the index alone, without a visit to each dues row.
--
-- The new index begins with the columns of the one it replaces, so every
-- statement that used the old one uses the new one; the old one is dropped
-- once the new one exists. Both statements are safe to run again.

USE SOCIOS2;

ALTER TABLE FINANCEIRO
    ADD INDEX IF NOT EXISTS ix_financeiro_socio_valor (idSocio, deletado, ano, mes, valor, agrupador);

ALTER TABLE FINANCEIRO
    DROP INDEX IF EXISTS ix_financeiro_socio;
