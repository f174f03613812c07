export { CaseWorkspaceView } from "./components/CaseWorkspaceView";
