export { AdminView } from "./components/AdminView";
export { relativeTime, usTime, shortMonthDay } from "./utils/relativeTime";
export { SettingsView } from "./components/SettingsView";
