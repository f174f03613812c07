-- Counties are stored in one canonical spelling, the name of one of New York State's 62
-- counties ("Richmond", "St. Lawrence"). Values stored before that rule kept what was typed; those that
-- name a county in another letter case, with a trailing " County", or with "Saint"/"St" for
-- "St." take the canonical name. Anything else is left as it was for a person to correct.
WITH ny_county(name) AS (VALUES
    ('Albany'), ('Allegany'), ('Bronx'), ('Broome'), ('Cattaraugus'), ('Cayuga'), ('Chautauqua'),
    ('Chemung'), ('Chenango'), ('Clinton'), ('Columbia'), ('Cortland'), ('Delaware'), ('Dutchess'),
    ('Erie'), ('Essex'), ('Franklin'), ('Fulton'), ('Genesee'), ('Greene'), ('Hamilton'),
    ('Herkimer'), ('Jefferson'), ('Kings'), ('Lewis'), ('Livingston'), ('Madison'), ('Monroe'),
    ('Montgomery'), ('Nassau'), ('New York'), ('Niagara'), ('Oneida'), ('Onondaga'), ('Ontario'),
    ('Orange'), ('Orleans'), ('Oswego'), ('Otsego'), ('Putnam'), ('Queens'), ('Rensselaer'),
    ('Richmond'), ('Rockland'), ('St. Lawrence'), ('Saratoga'), ('Schenectady'), ('Schoharie'),
    ('Schuyler'), ('Seneca'), ('Steuben'), ('Suffolk'), ('Sullivan'), ('Tioga'), ('Tompkins'),
    ('Ulster'), ('Warren'), ('Washington'), ('Wayne'), ('Westchester'), ('Wyoming'), ('Yates')
),
spelling(written, name) AS (
    SELECT lower(name), name FROM ny_county
    UNION ALL SELECT lower(name) || ' county', name FROM ny_county
    UNION ALL SELECT 'saint lawrence', 'St. Lawrence'
    UNION ALL SELECT 'saint lawrence county', 'St. Lawrence'
    UNION ALL SELECT 'st lawrence', 'St. Lawrence'
    UNION ALL SELECT 'st lawrence county', 'St. Lawrence'
)
UPDATE cases
SET county = (SELECT s.name FROM spelling s WHERE s.written = lower(trim(cases.county)))
WHERE county IS NOT NULL
  AND county NOT IN (SELECT name FROM ny_county)
  AND lower(trim(county)) IN (SELECT written FROM spelling);
