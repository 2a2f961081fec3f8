-- An order checks the offer's stock and a payment what the order has been
-- paid, each under a lock on the parent row. On a Galera cluster locks
-- stay on their node, and only rows that both transactions write make them
-- collide in certification; two orders of one offer only insert orders,
-- two payments of one order only insert payments. So each also writes its
-- parent row: it counts up this column, which nothing reads.
ALTER TABLE SOCIOS2.`PedidosS` ADD COLUMN IF NOT EXISTS `revisao` INT UNSIGNED NOT NULL DEFAULT 0;
ALTER TABLE SOCIOS2.`Pedidos` ADD COLUMN IF NOT EXISTS `revisao` INT UNSIGNED NOT NULL DEFAULT 0;
