-- The receipt histories are read a page at a time and count their rows
-- (the grid's length, the position of a number found). With the list's
-- conditions and the number in one index both counts are read from the
-- index alone, however many receipts the union has issued. Safe to run
-- again.

USE SOCIOS2;

ALTER TABLE Recibos
    ADD INDEX IF NOT EXISTS ix_recibos_historico (codStr, status, pagamento, tipo, nRecibo);
