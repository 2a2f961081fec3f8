-- The deposit and split rows of a settlement name their union like every
-- other per-union row, so a read by id stays within the union and a
-- deletion can tell how many documents one split paid. Rows written
-- before carry the union of the documents that point at them. Safe to run
-- again.

USE SOCIOS2;

ALTER TABLE TransAcu
    ADD COLUMN IF NOT EXISTS `codStr` CHAR(4) NOT NULL DEFAULT '' AFTER `id`,
    ADD INDEX IF NOT EXISTS ix_transacu_str (`codStr`);

ALTER TABLE Divide
    ADD COLUMN IF NOT EXISTS `codStr` CHAR(4) NOT NULL DEFAULT '' AFTER `id`,
    ADD INDEX IF NOT EXISTS ix_divide_str (`codStr`);

UPDATE TransAcu T JOIN Recibos R ON R.pagamento = 'M' AND R.idPagamento = T.id
    SET T.codStr = R.codStr WHERE T.codStr = '';
UPDATE TransAcu T JOIN Notas N ON N.pagamento = 'M' AND N.idPagamento = T.id
    SET T.codStr = N.codStr WHERE T.codStr = '';
UPDATE Divide D JOIN Recibos R ON R.pagamento = 'V' AND R.idPagamento = D.id
    SET D.codStr = R.codStr WHERE D.codStr = '';
UPDATE Divide D JOIN Notas N ON N.pagamento = 'V' AND N.idPagamento = D.id
    SET D.codStr = N.codStr WHERE D.codStr = '';

-- The pending bills and the bill history are read newest date first
-- within their union.
ALTER TABLE Notas
    ADD INDEX IF NOT EXISTS ix_notas_lista (`codStr`, `status`, `pagamento`, `data`);
