-- Inventory schema and reports
/* Block comment
   over two lines */
CREATE TABLE warehouse (
    id          INTEGER PRIMARY KEY,
    "Name"      VARCHAR(80) NOT NULL,
    [Location]  VARCHAR(120),
    capacity    DECIMAL(12, 2) DEFAULT 0.0,
    opened_on   DATE
);

INSERT INTO warehouse (id, "Name", capacity, opened_on)
VALUES (1, 'North ''Hub''', 1.5e3, DATE '2021-04-01'),
       (2, N'South', .75, NULL);

SELECT w.id,
       UPPER(w."Name") AS name,
       COUNT(*) AS items,
       SUM(CASE WHEN s.qty > 10 THEN 1 ELSE 0 END) AS big_lots
  FROM warehouse w
  LEFT OUTER JOIN stock s ON s.warehouse_id = w.id
 WHERE w.capacity >= 100
   AND w.opened_on BETWEEN DATE '2020-01-01' AND CURRENT_DATE
 GROUP BY w.id, w."Name"
HAVING COUNT(*) <> 0
 ORDER BY items DESC
 FETCH FIRST 10 ROWS ONLY;

UPDATE warehouse SET capacity = capacity * 1.10 WHERE id IN (SELECT id FROM stock WHERE qty < 5);
DELETE FROM stock WHERE qty = 0 OR item_code LIKE 'X%';
WITH RECURSIVE chain (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < 5)
SELECT n FROM chain;
