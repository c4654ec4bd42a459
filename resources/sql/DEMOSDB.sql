-- Sample data of the demonstration pages: invented for this program.
PRAGMA journal_mode = WAL;
BEGIN;

CREATE TABLE biolife (
  "Species No" INTEGER PRIMARY KEY,
  "Category" VARCHAR(15),
  "Common_Name" VARCHAR(30),
  "Species Name" VARCHAR(40) NOT NULL,
  "Length (cm)" REAL CHECK ("Length (cm)" IS NULL OR "Length (cm)" >= 0),
  "Length_In" REAL,
  "Notes" MEMO,
  "Graphic" GRAPHIC
);
INSERT INTO biolife ("Species No", "Category", "Common_Name", "Species Name", "Length (cm)", "Length_In", "Notes") VALUES
(2001, 'Cod', 'Atlantic Cod', 'Gadus morhua', 120, 47.24, 'Cruises the cold shelf in loose schools and eats almost anything that fits in its mouth.'),
(2002, 'Tuna', 'Yellowfin Tuna', 'Thunnus albacares', 180, 70.87, 'Built for speed: the fins fold into grooves so the body stays smooth at full pace.'),
(2003, 'Trout', 'Rainbow Trout', 'Oncorhynchus mykiss', 60, 23.62, 'Prefers cool, clear water and rises to insects at dusk.'),
(2004, 'Sunfish', 'Ocean Sunfish', 'Mola mola', 250, 98.43, 'A swimming head with fins; it basks on its side at the surface to warm up after deep dives.'),
(2005, 'Dragonet', 'Mandarinfish', 'Synchiropus splendidus', 6, 2.36, 'Tiny and shy; it comes out of the rubble at sunset to court.'),
(2006, 'Scorpionfish', 'Red Lionfish', 'Pterois volitans', 38, 14.96, 'Fans out its venomous spines and herds small fish into corners.'),
(2007, 'Surgeonfish', 'Blue Tang', 'Paracanthurus hepatus', 30, 11.81, 'Grazes algae in groups and hides in branching coral when threatened.'),
(2008, 'Pike', 'Northern Pike', 'Esox lucius', 110, 43.31, 'Waits motionless among reeds, then strikes in a burst.'),
(2009, 'Perch', 'European Perch', 'Perca fluviatilis', 35, 13.78, 'Striped flanks and red fins; young perch hunt together in lakes.'),
(2010, 'Salmon', 'Atlantic Salmon', 'Salmo salar', 95, 37.4, 'Returns from the sea to the river where it hatched to spawn.'),
(2011, 'Billfish', 'Swordfish', 'Xiphias gladius', 300, 118.11, 'Slashes through schools with its flat bill and warms its eyes to see in the deep.'),
(2012, 'Seahorse', 'Lined Seahorse', 'Hippocampus erectus', 15, 5.91, 'The male carries the eggs in a pouch until they hatch.'),
(2013, 'Pufferfish', 'Guineafowl Puffer', 'Arothron meleagris', 50, 19.69, 'Inflates with water when alarmed; its flesh is poisonous.'),
(2014, 'Angelfish', 'Emperor Angelfish', 'Pomacanthus imperator', 40, 15.75, 'Young fish wear rings of blue and white that change to stripes with age.'),
(2015, 'Catfish', 'Wels Catfish', 'Silurus glanis', 200, 78.74, 'Feels for prey with long barbels in murky river beds.'),
(2016, 'Carp', 'Common Carp', 'Cyprinus carpio', 80, 31.5, 'Roots through mud for food and stirs the water cloudy.'),
(2017, 'Grouper', 'Goliath Grouper', 'Epinephelus itajara', 250, 98.43, 'Guards a home wreck for years and booms at intruders.'),
(2018, 'Wrasse', 'Bluestreak Cleaner Wrasse', 'Labroides dimidiatus', 12, 4.72, 'Runs a cleaning station where larger fish wait to be picked clean of parasites.'),
(2019, 'Flatfish', 'European Plaice', 'Pleuronectes platessa', 50, 19.69, 'Lies on its side in sand; both eyes end up on the upper face.'),
(2020, 'Eel', 'European Eel', 'Anguilla anguilla', 90, 35.43, 'Crosses the ocean to spawn far from the rivers where it grew.'),
(2021, 'Barracuda', 'Great Barracuda', 'Sphyraena barracuda', 150, 59.06, 'Hangs still near the surface with its fang-filled jaw half open.'),
(2022, 'Clownfish', 'Orange Clownfish', 'Amphiprion percula', 11, 4.33, 'Lives among anemone tentacles, protected by a coat of mucus.');

CREATE TABLE parts (
  PartNo INTEGER PRIMARY KEY,
  VendorNo INTEGER,
  Description VARCHAR(30) NOT NULL,
  OnHand REAL,
  OnOrder REAL,
  Cost REAL CHECK (Cost IS NULL OR Cost >= 0),
  ListPrice REAL CHECK (ListPrice IS NULL OR ListPrice >= 0)
);
INSERT INTO parts VALUES
(100, 11, 'Mask, low volume', 24, 10, 18.5, 39.95),
(101, 11, 'Mask, full face', 6, 0, 96, 189),
(102, 11, 'Snorkel, dry top', 40, 20, 9.25, 22.5),
(103, 12, 'Fins, open heel', 30, 0, 31, 64.9),
(104, 12, 'Fins, full foot', 18, 12, 22.75, 44.9),
(105, 12, 'Boots, 5 mm', 22, 0, 14.6, 34),
(106, 13, 'Wetsuit, 3 mm shorty', 15, 5, 48, 109),
(107, 13, 'Wetsuit, 7 mm full', 9, 6, 121, 259),
(108, 13, 'Drysuit, trilaminate', 3, 2, 540, 1090),
(109, 14, 'Regulator, first stage', 12, 0, 142, 299),
(110, 14, 'Regulator, second stage', 16, 4, 88, 189),
(111, 14, 'Octopus, yellow hose', 20, 0, 52, 119),
(112, 14, 'Pressure gauge', 25, 10, 27.4, 59),
(113, 15, 'Dive computer, wrist', 8, 8, 210, 449),
(114, 15, 'Compass, luminous', 19, 0, 21, 49),
(115, 15, 'Depth gauge', 11, 0, 33.3, 69),
(116, 16, 'Buoyancy jacket', 10, 3, 176, 369),
(117, 16, 'Weight belt, nylon', 35, 0, 6.8, 15.5),
(118, 16, 'Lead weight, 1 kg', 120, 50, 2.1, 4.9),
(119, 17, 'Torch, 1000 lumen', 14, 6, 39, 89),
(120, 17, 'Backup light', 28, 0, 12.5, 29.9),
(121, 17, 'Surface marker buoy', 33, 0, 8.9, 21),
(122, 18, 'Reel, 45 m line', 17, 0, 19.9, 42),
(123, 18, 'Dive knife, blunt tip', 26, 0, 11.2, 26.5),
(124, 18, 'Gloves, 3 mm', 31, 15, 7.75, 18.9),
(125, 19, 'Tank, aluminium 11 l', 7, 4, 155, 310),
(126, 19, 'Tank valve, DIN', 13, 0, 44, 92),
(127, 19, 'Mesh gear bag', 46, 0, 5.4, 14.5),
(128, 20, 'Logbook, waterproof', 60, 0, 3.2, 9.9),
(129, 20, 'Slate with pencil', 52, 0, 2.6, 7.5);

CREATE TABLE employee (
  EmpNo INTEGER PRIMARY KEY,
  LastName VARCHAR(20) NOT NULL,
  FirstName VARCHAR(15) NOT NULL,
  PhoneExt VARCHAR(4),
  HireDate DATETIME,
  Salary REAL
);
INSERT INTO employee VALUES
(1, 'Okafor', 'Adaeze', '201', '2015-03-02 00:00:00', 52000),
(2, 'Lindqvist', 'Henrik', '202', '2016-07-18 00:00:00', 48500),
(3, 'Moreau', 'Camille', '203', '2016-11-07 00:00:00', 61000),
(4, 'Tanaka', 'Haruto', '204', '2017-01-16 00:00:00', 45500),
(5, 'Petrovic', 'Milena', '205', '2017-05-29 00:00:00', 57250),
(6, 'Gallagher', 'Niamh', '206', '2017-09-04 00:00:00', 43800),
(7, 'Haddad', 'Karim', '207', '2018-02-12 00:00:00', 66000),
(8, 'Silva', 'Joana', '208', '2018-06-25 00:00:00', 49900),
(9, 'Novak', 'Tomas', '209', '2018-10-01 00:00:00', 51200),
(10, 'Achebe', 'Chidi', '210', '2019-01-21 00:00:00', 47300),
(11, 'Kowalski', 'Ewa', '211', '2019-04-08 00:00:00', 58800),
(12, 'Brennan', 'Liam', '212', '2019-08-19 00:00:00', 44100),
(13, 'Yilmaz', 'Elif', '213', '2019-12-02 00:00:00', 62500),
(14, 'Castillo', 'Mateo', '214', '2020-03-16 00:00:00', 46700),
(15, 'Nguyen', 'Linh', '215', '2020-07-06 00:00:00', 53900),
(16, 'Schmidt', 'Jonas', '216', '2020-10-26 00:00:00', 50400),
(17, 'Rossi', 'Giulia', '217', '2021-02-15 00:00:00', 55600),
(18, 'Dubois', 'Antoine', '218', '2021-06-07 00:00:00', 42900),
(19, 'Mensah', 'Ama', '219', '2021-09-27 00:00:00', 48800),
(20, 'Larsen', 'Freja', '220', '2022-01-10 00:00:00', 59300),
(21, 'Ivanova', 'Daria', '221', '2022-05-02 00:00:00', 45200),
(22, 'O''Neill', 'Ciaran', '222', '2022-08-22 00:00:00', 47600),
(23, 'Fernandes', 'Rui', '223', '2023-01-09 00:00:00', 51800),
(24, 'Kim', 'Seo-yeon', '224', '2023-04-24 00:00:00', 56100),
(25, 'Abara', 'Ngozi', '225', '2023-09-11 00:00:00', 44700);

CREATE TABLE customer (
  CustNo REAL PRIMARY KEY,
  Company VARCHAR(30) NOT NULL,
  Addr1 VARCHAR(30),
  Addr2 VARCHAR(30),
  City VARCHAR(15),
  State VARCHAR(20),
  Zip VARCHAR(10),
  Country VARCHAR(20),
  Phone VARCHAR(15),
  FAX VARCHAR(15),
  TaxRate REAL,
  Contact VARCHAR(20),
  LastInvoiceDate DATETIME
);
INSERT INTO customer VALUES
(1010, 'Coral Drift Divers', '12 Harbour Road', NULL, 'Port Elwin', 'North Coast', '4410', 'Aldermark', '555-0101', '555-0102', 8.5, 'Mara Quist', NULL),
(1020, 'Blue Hollow Outfitters', '3 Quay Street', 'Unit 4', 'Saltby', 'Eastreach', '2207', 'Aldermark', '555-0111', NULL, 8.5, 'Owen Pell', NULL),
(1030, 'Reefline Supply', '88 Lagoon Drive', NULL, 'Kessa Bay', 'South Isles', '9031', 'Tarvonia', '555-0121', '555-0122', 0, 'Ines Varga', NULL),
(1040, 'Deepwater Academy', '5 Lighthouse Lane', NULL, 'Graymouth', 'Westfold', '3318', 'Aldermark', '555-0131', NULL, 8.5, 'Tobias Renn', NULL),
(1050, 'Kelp Forest Tours', '140 Cliff Walk', NULL, 'Sorrel Point', 'North Coast', '4472', 'Aldermark', '555-0141', '555-0142', 8.5, 'Hanne Ask', NULL),
(1060, 'Tidepool Traders', '9 Market Square', NULL, 'Velo', 'Central', '1100', 'Tarvonia', '555-0151', NULL, 5, 'Pavel Dorn', NULL),
(1070, 'Manta Point Resort', '1 Beach Front', 'PO Box 77', 'Isla Marro', 'South Isles', '9090', 'Tarvonia', '555-0161', '555-0162', 0, 'Lucia Brand', NULL),
(1080, 'Saltwater Scuba Club', '27 Mill Street', NULL, 'Hollin', 'Eastreach', '2290', 'Aldermark', '555-0171', NULL, 8.5, 'Dev Arkin', NULL),
(1090, 'Lantern Fish Charters', '61 Wharf Row', NULL, 'Northam', 'Upper Vale', '6021', 'Brisal', '555-0181', '555-0182', 12, 'Greta Holm', NULL),
(1100, 'Anchor & Fin', '7 Rope Walk', NULL, 'Craymoor', 'Westfold', '3350', 'Aldermark', '555-0191', NULL, 8.5, 'Felix Moor', NULL),
(1110, 'Seagrass Expeditions', '230 Dune Road', NULL, 'Albarra', 'Coastline', '7711', 'Brisal', '555-0201', '555-0202', 12, 'Rosa Lind', NULL),
(1120, 'Wreck Hunters Guild', '4 Old Dock', NULL, 'Graymouth', 'Westfold', '3318', 'Aldermark', '555-0211', NULL, 8.5, 'Bram Oster', NULL),
(1130, 'Lagoon Light Diving', '55 Palm Avenue', NULL, 'Kessa Bay', 'South Isles', '9032', 'Tarvonia', '555-0221', '555-0222', 0, 'Nia Sol', NULL),
(1140, 'Harbour Seal Rentals', '18 Pier Street', NULL, 'Saltby', 'Eastreach', '2208', 'Aldermark', '555-0231', NULL, 8.5, 'Ivo Strand', NULL),
(1150, 'Blackwater Marine', '301 Industrial Way', 'Gate 2', 'Fennick', 'Central', '1188', 'Tarvonia', '555-0241', '555-0242', 5, 'Dana Kell', NULL),
(1160, 'Azure Depths Shop', '16 Canal Street', NULL, 'Velo', 'Central', '1101', 'Tarvonia', '555-0251', NULL, 5, 'Marek Hale', NULL),
(1170, 'Northern Lights Divers', '2 Ice Fjord Road', NULL, 'Skarnes', 'Far North', '8801', 'Brisal', '555-0261', '555-0262', 12, 'Sigrid Vale', NULL),
(1180, 'Pearl Cove Adventures', '77 Shell Beach', NULL, 'Isla Marro', 'South Isles', '9091', 'Tarvonia', '555-0271', NULL, 0, 'Tama Rua', NULL),
(1190, 'Current Riders', '40 River Mouth', NULL, 'Northam', 'Upper Vale', '6022', 'Brisal', '555-0281', '555-0282', 12, 'Lars Bek', NULL),
(1200, 'Stormpetrel Sailing', '12 Breakwater', NULL, 'Sorrel Point', 'North Coast', '4473', 'Aldermark', '555-0291', NULL, 8.5, 'Edda Frost', NULL),
(1210, 'Barnacle Bay Store', '6 Tide Lane', NULL, 'Hollin', 'Eastreach', '2291', 'Aldermark', '555-0301', '555-0302', 8.5, 'Colm Reyes', NULL),
(1220, 'Quiet Reef Lodge', '150 Jungle Track', NULL, 'Albarra', 'Coastline', '7712', 'Brisal', '555-0311', NULL, 12, 'Aiko Marsh', NULL),
(1230, 'Open Water Co-op', '22 Union Street', NULL, 'Fennick', 'Central', '1189', 'Tarvonia', '555-0321', '555-0322', 5, 'Yusuf Tal', NULL),
(1240, 'Driftwood Dive Centre', '3 Sandbar Close', NULL, 'Craymoor', 'Westfold', '3351', 'Aldermark', '555-0331', NULL, 8.5, 'Petra Lune', NULL);

CREATE TABLE orders (
  OrderNo REAL PRIMARY KEY,
  CustNo REAL NOT NULL REFERENCES customer (CustNo),
  SaleDate DATETIME,
  ShipDate DATETIME,
  EmpNo INTEGER,
  ShipToContact VARCHAR(20),
  ShipToAddr1 VARCHAR(30),
  ShipToAddr2 VARCHAR(30),
  ShipToCity VARCHAR(15),
  ShipToState VARCHAR(20),
  ShipToZip VARCHAR(10),
  ShipToCountry VARCHAR(20),
  ShipToPhone VARCHAR(15),
  ShipVIA VARCHAR(7),
  PO VARCHAR(15),
  Terms VARCHAR(6),
  PaymentMethod VARCHAR(7),
  ItemsTotal REAL,
  TaxRate REAL,
  Freight REAL,
  AmountPaid REAL
);
CREATE INDEX orders_custno ON orders (CustNo);

-- Orders per customer: "Kelp Forest Tours" (1050) has more than a page of
-- them, "Stormpetrel Sailing" (1200) none, the others a few each.
WITH RECURSIVE
  seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 30),
  cust AS (
    SELECT CustNo, Contact, Addr1, City, State, Zip, Country, Phone, TaxRate,
           row_number() OVER (ORDER BY CustNo) AS rn,
           CASE CustNo WHEN 1050 THEN 27 WHEN 1200 THEN 0
                       ELSE 1 + (CAST(CustNo AS INTEGER) / 10 * 7) % 5 END AS cnt
    FROM customer),
  o AS (
    SELECT c.*, s.n, row_number() OVER (ORDER BY c.CustNo, s.n) AS k
    FROM cust c JOIN seq s ON s.n <= c.cnt)
INSERT INTO orders
SELECT 5000 + k, CustNo,
       datetime('2025-01-06', '+' || ((rn * 37 + n * 11) % 340) || ' days'),
       datetime('2025-01-06', '+' || ((rn * 37 + n * 11) % 340 + 2 + k % 5) || ' days'),
       1 + (k * 7) % 25,
       Contact, Addr1, NULL, City, State, Zip, Country, Phone,
       CASE k % 3 WHEN 0 THEN 'Courier' WHEN 1 THEN 'Freight' ELSE 'Post' END,
       'PO-' || (7000 + k * 13),
       CASE k % 2 WHEN 0 THEN 'Net 30' ELSE 'COD' END,
       CASE k % 4 WHEN 0 THEN 'Credit' WHEN 1 THEN 'Check' WHEN 2 THEN 'Cash' ELSE 'Invoice' END,
       ROUND(50 + (k * 389) % 4200 + (k % 7) * 0.25, 2),
       TaxRate,
       ROUND(5 + (k * 17) % 60, 2),
       ROUND(CASE k % 5 WHEN 0 THEN 0 ELSE 50 + (k * 389) % 4200 + (k % 7) * 0.25 END, 2)
FROM o;

UPDATE customer SET LastInvoiceDate =
  (SELECT max(SaleDate) FROM orders WHERE orders.CustNo = customer.CustNo);

COMMIT;
