-- The union code of the card tables as the four characters it is
-- everywhere else ("0123"): a number loses the leading zero, and comparing
-- it with the bound text code would skip the index. Rows written as
-- numbers get their leading zeros back. Safe to run again.

ALTER TABLE SOCIOS2.Cartoes MODIFY codStr CHAR(4) NOT NULL;
UPDATE SOCIOS2.Cartoes SET codStr = LPAD(codStr, 4, '0') WHERE CHAR_LENGTH(codStr) < 4;

ALTER TABLE SOCIOS2.CartoesDep MODIFY codStr CHAR(4) NOT NULL;
UPDATE SOCIOS2.CartoesDep SET codStr = LPAD(codStr, 4, '0') WHERE CHAR_LENGTH(codStr) < 4;

ALTER TABLE Portal.Cartoes MODIFY codStr CHAR(4) NOT NULL;
UPDATE Portal.Cartoes SET codStr = LPAD(codStr, 4, '0') WHERE CHAR_LENGTH(codStr) < 4;
