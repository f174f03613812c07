/*
 * Holds the fixed names and phrases that demo cases are built from and hands them out as read-only
 * spans. The street, judge and hospital arrays of each county are tied together by one county
 * table, whose rows hold spans into those arrays; the remaining lists stand alone. The list
 * accessors expose a whole array and leave the choice of an entry to the caller. The one lookup
 * maps a trade to a union local and has a fallback. All data is constexpr with static storage, so
 * nothing needs setting up first and returned views stay valid for the whole run.
 */
#include "reference_data.hpp"

#include <array>
#include <utility>

namespace merid::server::demo::content {
namespace {

using Names = std::string_view;

// The length is written out here and in the tables below, so it has to change together with the
// entries. Too many entries fail to compile, but too few compile silently: raising 8 to 9 without
// a ninth street would leave an empty string_view at the end, which callers would receive like a
// real street.
constexpr std::array<Names, 8> kKingsStreets = {
    "Atlantic Avenue",     "Flatbush Avenue", "Myrtle Avenue", "Fourth Avenue",
    "Coney Island Avenue", "Bedford Avenue",  "Kent Avenue",   "Nostrand Avenue"};
// Judge entries in every county already carry the "Hon." prefix, so text built from them must not
// add another.
constexpr std::array<Names, 5> kKingsJudges = {
    "Hon. Miriam T. Halvorsen", "Hon. Desmond A. Okafor", "Hon. Rachel B. Lindqvist",
    "Hon. Anthony J. Barcelo", "Hon. Ingrid M. Castellanos"};
constexpr std::array<Names, 2> kKingsHospitals = {"Prospect Harbor University Hospital",
                                                  "Gravesend Bay Medical Center"};

constexpr std::array<Names, 8> kNewYorkStreets = {
    "West 37th Street", "Lexington Avenue", "Hudson Street",    "East 125th Street",
    "Tenth Avenue",     "Water Street",     "West 57th Street", "Broadway"};
constexpr std::array<Names, 5> kNewYorkJudges = {
    "Hon. Eleanor V. Whitfield", "Hon. Marcus D. Feldstein", "Hon. Lucia R. Ferrante",
    "Hon. Theodore K. Ashby", "Hon. Naomi S. Rutherford"};
constexpr std::array<Names, 2> kNewYorkHospitals = {"Lenox Ridge Medical Center",
                                                    "Chelsea Piers Hospital"};

constexpr std::array<Names, 7> kQueensStreets = {
    "Northern Boulevard", "Jamaica Avenue",  "Queens Boulevard", "Jackson Avenue",
    "Roosevelt Avenue",   "Steinway Street", "Hillside Avenue"};
constexpr std::array<Names, 4> kQueensJudges = {"Hon. Patrick L. Donnelly", "Hon. Soo-Jin Whitaker",
                                                "Hon. Carmen E. Villanueva",
                                                "Hon. Harold F. Brennan-Ortiz"};
constexpr std::array<Names, 2> kQueensHospitals = {"Flushing Meadows General Hospital",
                                                   "Jamaica Bay Medical Center"};

constexpr std::array<Names, 6> kBronxStreets = {"Grand Concourse",   "Webster Avenue",
                                                "East Fordham Road", "Westchester Avenue",
                                                "Jerome Avenue",     "Bruckner Boulevard"};
constexpr std::array<Names, 4> kBronxJudges = {"Hon. Yolanda P. Marchetti",
                                               "Hon. Bernard C. Achterberg", "Hon. Felicia N. Obi",
                                               "Hon. Gregory R. Santangelo"};
constexpr std::array<Names, 2> kBronxHospitals = {"Mott Haven Regional Hospital",
                                                  "Kingsbridge Heights Medical Center"};

constexpr std::array<Names, 5> kRichmondStreets = {
    "Victory Boulevard", "Richmond Avenue", "Hylan Boulevard", "Forest Avenue", "Bay Street"};
constexpr std::array<Names, 3> kRichmondJudges = {
    "Hon. Vincent G. Carbonaro", "Hon. Louisa H. Brightman", "Hon. Dominic P. Aiello"};
// A list of one works with a pick bounded by its size, since SeededRandom::below(1) can only
// return 0. Removing the last entry would not work the same way, because below(0) throws.
constexpr std::array<Names, 1> kRichmondHospitals = {"Staten Island Harborview Hospital"};

constexpr std::array<Names, 5> kNassauStreets = {"Old Country Road", "Hempstead Turnpike",
                                                 "Sunrise Highway", "Jericho Turnpike",
                                                 "Franklin Avenue"};
constexpr std::array<Names, 3> kNassauJudges = {
    "Hon. Catherine M. Delacroix", "Hon. Steven R. Pellegrino", "Hon. Angela W. Forsythe"};
constexpr std::array<Names, 2> kNassauHospitals = {"Mineola Crossing Medical Center",
                                                   "South Shore Nassau Hospital"};

// "Main Street" is also in the Westchester list, so a street name alone doesn't tell which county
// a site is in. Keep it together with the locality from the same profile.
constexpr std::array<Names, 5> kSuffolkStreets = {"Veterans Memorial Highway", "Montauk Highway",
                                                  "Route 25A", "Motor Parkway", "Main Street"};
constexpr std::array<Names, 3> kSuffolkJudges = {
    "Hon. Raymond E. Kowalczyk", "Hon. Juliet S. Marchand", "Hon. Peter V. Lindgren"};
constexpr std::array<Names, 2> kSuffolkHospitals = {"Peconic Bay University Hospital",
                                                    "Great South Bay Medical Center"};

constexpr std::array<Names, 5> kWestchesterStreets = {"Central Park Avenue", "Mamaroneck Avenue",
                                                      "North Broadway", "Main Street",
                                                      "Saw Mill River Road"};
constexpr std::array<Names, 3> kWestchesterJudges = {
    "Hon. Lillian A. Prescott", "Hon. Francis X. Delmonte", "Hon. Harriet J. Okonkwo"};
constexpr std::array<Names, 2> kWestchesterHospitals = {"Hudson Valley Crossroads Hospital",
                                                        "White Plains Regional Medical Center"};

// Rows are filled by position, so the two ints are easy to swap: the one after the ZIP prefix is
// index_base and the last is weight. Weights are relative and add up to 75, which gives Kings
// 16/75, about 21 percent; changing one weight shifts the share of every county. The arrays
// convert to spans that point at them rather than copy them, so they must have static storage.
// index_base doesn't identify a county: New York and Richmond share 15, Kings and Westchester 5,
// Nassau and Suffolk 6.
constexpr std::array<CountyProfile, 8> kCounties = {{
    {"Kings", "Brooklyn", "112", 5, kKingsStreets, kKingsJudges, kKingsHospitals, 16},
    {"New York", "New York", "100", 15, kNewYorkStreets, kNewYorkJudges, kNewYorkHospitals, 15},
    {"Queens", "Queens", "113", 7, kQueensStreets, kQueensJudges, kQueensHospitals, 12},
    {"Bronx", "Bronx", "104", 8, kBronxStreets, kBronxJudges, kBronxHospitals, 10},
    {"Richmond", "Staten Island", "103", 15, kRichmondStreets, kRichmondJudges, kRichmondHospitals,
     4},
    {"Nassau", "Mineola", "115", 6, kNassauStreets, kNassauJudges, kNassauHospitals, 7},
    {"Suffolk", "Hauppauge", "117", 6, kSuffolkStreets, kSuffolkJudges, kSuffolkHospitals, 6},
    {"Westchester", "White Plains", "106", 5, kWestchesterStreets, kWestchesterJudges,
     kWestchesterHospitals, 5},
}};

// Length and order matter wherever an entry is picked by a seeded index. A draw of 85 modulo 40
// gives index 5, "Darnell", but with a 41st name added 85 modulo 41 gives index 3, "Wojciech".
// Adding, removing or moving names can therefore change the people that an unchanged seed
// produces.
constexpr std::array<Names, 40> kMaleFirst = {
    "Luis",      "Jose",      "Michael",   "Wojciech", "Kevin",  "Darnell",  "Tomasz",
    "Carlos",    "Sean",      "Anthony",   "Rafael",   "Dmitri", "Kwame",    "Patrick",
    "Edwin",     "Joseph",    "Hector",    "Andrzej",  "Marcus", "Vincent",  "Juan",
    "Brian",     "Oleksandr", "Francisco", "Terrence", "Miguel", "Giovanni", "Jamal",
    "Stanislaw", "Wilfredo",  "Dennis",    "Segundo",  "Robert", "Ivan",     "Christopher",
    "Nelson",    "Fabian",    "Delroy",    "Manuel",   "Arturo"};
constexpr std::array<Names, 16> kFemaleFirst = {
    "Maria", "Jessica", "Ana",     "Keisha", "Patricia", "Yesenia", "Agnieszka", "Danielle",
    "Rosa",  "Tanisha", "Marisol", "Nicole", "Ewa",      "Gloria",  "Eleanor",   "Sofia"};
// Not every surname is plain ASCII. In UTF-8 "Quiñones" has 8 letters but 9 bytes, so size() is
// not a letter count, and code that cuts, pads or changes case byte by byte can damage the ñ. Some
// surnames also occur among the judges, so a match on surname alone doesn't mean the same person.
constexpr std::array<Names, 60> kLastNames = {
    "Ramirez",    "Kowalski",   "O'Halloran", "Mendoza",   "Brathwaite", "Nowicki",   "Castillo",
    "Fitzgerald", "Guzman",     "Petrenko",   "Osei",      "Delgado",    "Szymanski", "McCaffrey",
    "Ortega",     "Baptiste",   "Villanueva", "Lombardi",  "Quiñones",   "Zielinski", "Henriquez",
    "Mahoney",    "Acheampong", "Rivas",      "Kaczmarek", "Donnelly",   "Espinal",   "Tkachenko",
    "Morales",    "Pacheco",    "Gallagher",  "Duarte",    "Wisniewski", "Cabrera",   "Forde",
    "Santiago",   "Riordan",    "Paredes",    "Jankowski", "Almonte",    "Coughlin",  "Batista",
    "Marchetti",  "Lozada",     "Grabowski",  "Tejada",    "Dunleavy",   "Figueroa",  "Oyelaran",
    "Carrasco",   "Sheehan",    "Montalvo",   "Wozniak",   "Fermin",     "Callahan",  "Abreu",
    "Kozlowski",  "Ventura",    "Boateng",    "Salcedo"};

// These are complete company names including the legal form, ready to print as they stand.
constexpr std::array<Names, 18> kGeneralContractors = {
    "Skyline Builders Group LLC",
    "Harborview Construction Corp.",
    "Tri-Borough Structures Inc.",
    "Empire Ridge Contracting LLC",
    "Bluestone Construction Management Inc.",
    "Gotham Crest Builders LLC",
    "North Shore Structural Group Inc.",
    "Lighthouse Point Construction LLC",
    "Meadowbrook General Contracting Corp.",
    "Pinnacle Avenue Builders LLC",
    "Ironbound Construction Services Inc.",
    "Five Boroughs Building Co. LLC",
    "Stonebridge Development & Construction Corp.",
    "Riverside Federal Builders LLC",
    "Crescent Harbor Contracting Inc.",
    "Sound View Construction Group LLC",
    "Kestrel Construction Management LLC",
    "Beacon Hill Builders Corp."};
// Unlike the contractors, these stems have no legal form, so the caller has to append one before
// using a stem as a company name.
constexpr std::array<Names, 16> kOwnerStems = {
    "Atlantic Terrace",    "Gowanus Canal",          "Hudson Square",        "Lenox Point",
    "Astoria Yards",       "Concourse Plaza",        "Saint George Landing", "Jericho Commons",
    "Ridgewood Mews",      "Mott Haven Commons",     "Greenpoint Landing",   "Harlem River",
    "Sunset Park Terrace", "Long Island City Tower", "Mamaroneck Station",   "Fordham Heights"};
constexpr std::array<Names, 10> kCarriers = {"Palisade Casualty Insurance Company",
                                             "Northgate Indemnity Company",
                                             "Bayridge Mutual Assurance Company",
                                             "Catskill Surety & Casualty Co.",
                                             "Stuyvesant Fire & Casualty Insurance Company",
                                             "Montauk Specialty Insurance Company",
                                             "Adirondack General Insurance Company",
                                             "Hell Gate Casualty Company",
                                             "Tappan Zee Indemnity Insurance Company",
                                             "Narrows Underwriters Insurance Company"};
constexpr std::array<Names, 6> kBrokers = {"Kittredge & Moss Insurance Brokerage LLC",
                                           "Harlan Risk Partners Inc.",
                                           "Van Brunt Insurance Agency Inc.",
                                           "Seaport Risk Services LLC",
                                           "Oakwood Brokerage Group Inc.",
                                           "Colfax Insurance Associates LLC"};
// Several firm names contain commas and ampersands, as in "Okoye & Lindqvist, P.C.". A
// comma-joined list of firms can't be split back reliably, and output to a markup format has to
// escape the ampersand.
constexpr std::array<Names, 12> kPlaintiffFirms = {"Goldfarb Ruiz PLLC",
                                                   "Law Offices of Dorian K. Mazur, P.C.",
                                                   "Brannigan & Vasquez LLP",
                                                   "Stellato Pierce Injury Lawyers PLLC",
                                                   "Okoye & Lindqvist, P.C.",
                                                   "The Feeney Law Firm, PLLC",
                                                   "Sarkis Adebayo LLP",
                                                   "Halloran Trial Group PLLC",
                                                   "Pryce, Montero & Associates, P.C.",
                                                   "Caldwell & Nakamura LLP",
                                                   "Law Office of Renata Szabo",
                                                   "Marchetti Dunne Trial Lawyers PLLC"};
constexpr std::array<Names, 10> kCoDefenseFirms = {"Hargrove, Pell & Lister LLP",
                                                   "Dwyer Kessel Tamura LLP",
                                                   "Fenwick Rourke Abernathy & Cho LLP",
                                                   "O'Meara Lindholm LLP",
                                                   "Pastore & Yoon LLP",
                                                   "Brightwater Greer Coleman LLP",
                                                   "Ackerly Santoro LLP",
                                                   "Whitlock Marsh Devane LLP",
                                                   "Corcoran Ilves & Partners LLP",
                                                   "Shapiro Ndiaye Mulcahy LLP"};
// Entries are lowercase phrases without a closing full stop, so they fit inside a sentence; one
// used at the start needs a capital.
constexpr std::array<Names, 6> kWeather = {"clear and dry", "overcast and dry",
                                           "light rain",    "cold and clear, below freezing",
                                           "hot and humid", "windy, gusts reported"};
// Keys are lowercase trade names and must be unique, because the lookup stops at the first match
// and a later duplicate would never be reached. Locals may repeat: taper, drywall finisher and
// painter share one council. Raising the length without adding a row would create a pair of empty
// strings, and an empty trade would then match it and return an empty local instead of the
// fallback.
constexpr std::array<std::pair<Names, Names>, 16> kUnionByTrade = {
    {{"carpenter", "Carpenters Local 157"},
     {"electrician", "Electrical Workers Local 3"},
     {"taper", "Painters District Council 9"},
     {"drywall finisher", "Painters District Council 9"},
     {"painter", "Painters District Council 9"},
     {"sprinkler fitter", "Sprinkler Fitters Local 696"},
     {"sheet metal worker", "Sheet Metal Workers Local 28"},
     {"mason", "Bricklayers Local 1"},
     {"bricklayer", "Bricklayers Local 1"},
     {"laborer", "Laborers Local 79"},
     {"pipe layer", "Laborers Local 731"},
     {"hoist operator's helper", "Operating Engineers Local 14"},
     {"ironworker", "Ironworkers Local 40"},
     {"roofer", "Roofers Local 8"},
     {"plumber", "Plumbers Local 1"},
     {"pipe fitter", "Steamfitters Local 638"}}};

}  // namespace

// The std::array converts to a span, that is, a pointer and a length of 8, so no profile is
// copied. The accessors below work the same way. Callers can keep the span, or the string_views in
// it, without owning anything, and can't change the tables through it.
std::span<const CountyProfile> counties() {
    return kCounties;
}
std::span<const std::string_view> male_first_names() {
    return kMaleFirst;
}
std::span<const std::string_view> female_first_names() {
    return kFemaleFirst;
}
std::span<const std::string_view> last_names() {
    return kLastNames;
}
std::span<const std::string_view> general_contractors() {
    return kGeneralContractors;
}
std::span<const std::string_view> owner_name_stems() {
    return kOwnerStems;
}
std::span<const std::string_view> carriers() {
    return kCarriers;
}
std::span<const std::string_view> brokers() {
    return kBrokers;
}
std::span<const std::string_view> plaintiff_firms() {
    return kPlaintiffFirms;
}
std::span<const std::string_view> co_defense_firms() {
    return kCoDefenseFirms;
}
std::span<const std::string_view> weather_conditions() {
    return kWeather;
}
// Compares whole strings, case included, with no trimming: "pipe layer" gives "Laborers Local
// 731", while "Pipe Layer" or "pipelayer" falls through to the default. The result points at
// static text and never at the argument, so it outlives the string passed in.
std::string_view union_local_for(std::string_view trade) {
    // A linear scan is enough for 16 rows and needs no sorted order, so new trades can go anywhere
    // in the table.
    for (const auto& [t, local] : kUnionByTrade)
        if (t == trade) return local;
    // An unknown or empty trade ends up here and gets the same local as "laborer". A misspelled
    // trade thus yields a plausible name, not an error, so a new trade needs its own row unless
    // this local suits it.
    return "Laborers Local 79";
}

}  // namespace merid::server::demo::content
