-- The cars of the navigator page: invented makers and models.
PRAGMA journal_mode = WAL;
BEGIN;
CREATE TABLE CARS (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Brand VARCHAR(30) NOT NULL,
  Type VARCHAR(30),
  KW INTEGER CHECK (KW IS NULL OR (KW >= 0 AND KW <= 1000)),
  MyDate DATETIME
);
INSERT INTO CARS (Brand, Type, KW, MyDate) VALUES
('Alcora', 'Vento 1.4', 74, '2019-03-14 00:00:00'),
('Alcora', 'Vento 2.0 GT', 140, '2020-06-02 00:00:00'),
('Alcora', 'Serra Estate', 96, '2018-11-20 00:00:00'),
('Norvik', 'Fjell 4x4', 150, '2021-01-11 00:00:00'),
('Norvik', 'Lumen EV', 160, '2022-09-30 00:00:00'),
('Norvik', 'Kyst Van', 110, '2017-04-05 00:00:00'),
('Veltra', 'Corsa S', 88, '2019-08-19 00:00:00'),
('Veltra', 'Corsa RS', 195, '2021-05-27 00:00:00'),
('Veltra', 'Piazza', 51, '2016-02-08 00:00:00'),
('Brennwerk', 'Typ 3 Limousine', 125, '2020-10-13 00:00:00'),
('Brennwerk', 'Typ 5 Touring', 185, '2022-03-22 00:00:00'),
('Brennwerk', 'Roadster R', 280, '2023-07-01 00:00:00'),
('Kaimoto', 'Haru Hybrid', 90, '2021-12-06 00:00:00'),
('Kaimoto', 'Sora Compact', 63, '2018-05-15 00:00:00'),
('Kaimoto', 'Yama SUV', 135, '2022-11-28 00:00:00'),
('Marlowe', 'Sterling Saloon', 220, '2020-02-17 00:00:00'),
('Marlowe', 'Kestrel Coupe', 310, '2023-04-10 00:00:00'),
('Dacora', 'Strada', 66, '2017-09-25 00:00:00'),
('Dacora', 'Strada Kombi', 81, '2019-12-09 00:00:00'),
('Ostrel', 'Zefir', 100, '2021-08-16 00:00:00'),
('Ostrel', 'Zefir Cabrio', 120, '2022-06-20 00:00:00'),
('Ostrel', 'Taiga Pickup', 170, '2020-04-27 00:00:00'),
('Lumina', 'City E', 60, '2023-02-13 00:00:00'),
('Lumina', 'Long Range', 250, '2024-01-08 00:00:00');
COMMIT;
