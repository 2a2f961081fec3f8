-- The till's carry-forward (caixa::fillUpTo) copies the last day's balance
-- into the days it appends. On one server the lock it holds on that last
-- day keeps a movement from changing the balance meanwhile. On a Galera
-- cluster locks stay on their node and only rows that both transactions
-- write make them collide, so the carry-forward also writes the last day:
-- it counts up this column, which nothing reads.
ALTER TABLE SOCIOS2.`vCaixa` ADD COLUMN IF NOT EXISTS `revisao` INT UNSIGNED NOT NULL DEFAULT 0;
