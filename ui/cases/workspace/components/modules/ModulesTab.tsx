import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { queryKeys } from "@/core/queryKeys";
import { useModulePrefs, useSaveModuleChange } from "@/cases/workspace/api/modulePrefs";
import { useWorkflowTemplates } from "@/cases/workspace/api/workflowTemplates";
import { documentsOf, type CaseRecord } from "@/cases/workspace/utils/caseRecord";
import {
  DEFAULT_LAYOUT,
  PRACTICE_MODULES,
  applyModuleChange,
  layoutOfPrefs,
  moduleWorkflows,
  prefsWithModuleChange,
  provenanceLine,
  venueName,
  type ModuleChange,
  type ModuleLayout,
} from "@/cases/workspace/utils/modules";
import { usePulseLoader } from "../refresh/usePulseLoader";
import { DeliverablesBody } from "./DeliverablesBody";
import { ModuleCard } from "./ModuleCard";
import { ModuleDocumentList } from "./ModuleDocumentList";
import { ProvenanceLine } from "./ProvenanceLine";
import { useActiveRun } from "./useActiveRun";
import { WorkflowSection } from "./WorkflowSection";

/**
 * The layout shown and its changes. Read preferences are the source and every change is saved
 * from a fresh read; when the read failed, changes stay on this page and nothing is written, since
 * a write then would replace the user's other preferences.
 */
function useModuleLayout(readOnly: boolean) {
  const client = useQueryClient();
  const prefs = useModulePrefs();
  const save = useSaveModuleChange();
  const [unsaved, setUnsaved] = useState<ModuleLayout>(DEFAULT_LAYOUT);
  const layout = readOnly ? DEFAULT_LAYOUT : prefs.isSuccess ? layoutOfPrefs(prefs.data) : unsaved;
  const change = (next: ModuleChange) => {
    if (prefs.isSuccess) {
      client.setQueryData(queryKeys.prefs(), prefsWithModuleChange(prefs.data, next));
      save.mutate(next);
    } else {
      setUnsaved((current) => applyModuleChange(current, next));
    }
  };
  return { layout, change, settling: prefs.isPending };
}

/** The case arranged by practice module, with drafting workflows and their runs. */
export function ModulesTab({
  caseId,
  record,
  readOnly,
  onOpenDocument,
  onTab,
}: {
  caseId: number;
  record: CaseRecord;
  readOnly: boolean;
  onOpenDocument: (id: number, citation?: unknown) => void;
  onTab: (tab: "Documents" | "Defense") => void;
}) {
  const templates = useWorkflowTemplates();
  const { pulse } = usePulseLoader(caseId, { followRefresh: true });
  const { layout, change, settling } = useModuleLayout(readOnly);
  const run = useActiveRun(caseId);
  const documents = documentsOf(record);
  const hidden = PRACTICE_MODULES.filter((m) => layout.hidden[m.key]);
  const provenance = provenanceLine(pulse);

  return (
    <div className="flex flex-col gap-4">
      {!readOnly && hidden.length > 0 ? (
        <div className="flex flex-wrap items-center gap-2 text-xs">
          <span className="font-semibold text-ink-700">Hidden</span>
          {hidden.map((m) => (
            <button
              key={m.key}
              type="button"
              aria-label={`Show ${m.title}`}
              disabled={settling}
              onClick={() => change({ kind: "show", key: m.key })}
              className="rounded-full border border-hairline-input bg-bg px-2.5 py-1 text-ink-800 hover:bg-bg-hover"
            >
              {`${m.title} +`}
            </button>
          ))}
        </div>
      ) : null}
      <div className="grid grid-cols-1 gap-4 xl:grid-cols-2">
        {PRACTICE_MODULES.filter((m) => !layout.hidden[m.key]).map((m) => {
          const workflows = moduleWorkflows(templates, m.key, readOnly);
          return (
            <ModuleCard
              key={m.key}
              module={m}
              collapsed={!!layout.collapsed[m.key]}
              readOnly={readOnly}
              controlsDisabled={settling}
              onCollapse={() => change({ kind: "collapse", key: m.key })}
              onHide={() => change({ kind: "hide", key: m.key })}
            >
              {m.key === "discovery" && provenance ? <ProvenanceLine line={provenance} /> : null}
              {m.key === "work_product" ? (
                <DeliverablesBody
                  caseId={caseId}
                  venueName={venueName(record)}
                  templates={templates}
                  readOnly={readOnly}
                  followBusy={run.busy}
                  onFollow={run.follow}
                  onOpenDefense={() => onTab("Defense")}
                  onOpenDocument={onOpenDocument}
                />
              ) : (
                <ModuleDocumentList
                  documents={documents}
                  moduleKey={m.key}
                  onOpenDocument={(id) => onOpenDocument(id)}
                  onOpenDocuments={() => onTab("Documents")}
                />
              )}
              {workflows.length > 0 ? <WorkflowSection templates={workflows} run={run} /> : null}
            </ModuleCard>
          );
        })}
      </div>
    </div>
  );
}
