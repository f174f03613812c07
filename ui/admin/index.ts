export { AdminConsoleView } from "./components/AdminConsoleView";
export { SettingsView } from "./components/SettingsView";
