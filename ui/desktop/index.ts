export {
  isDesktop,
  pickFolder,
  scanFolder,
  SCAN_FILE_LIMIT,
  type ScannedFile,
  type ScanResult,
} from "./folderBridge";
export type { MeridDesktopBridge } from "./bridge";
