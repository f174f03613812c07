// What the reports benchmark bundles for the page: the interface's table and CSV code, and the
// peer it is measured against.
import Papa from "papaparse";
export {
  CSV_BOM,
  reportTable,
  toCsv,
} from "../../ui/reports/utils/reportTable";
export { Papa };
