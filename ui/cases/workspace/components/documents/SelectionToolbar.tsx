import type { SidecarMode } from "@/cases/workspace/utils/urlState";
import { buttonClass } from "../Card";

export type HandOffMode = Extract<SidecarMode, "preview" | "ask" | "corr">;

export interface SelectionToolbarProps {
  count: number;
  /** "Select matching" is offered (not in the intake view). */
  offerMatching: boolean;
  matchingCount: number;
  allMatchingSelected: boolean;
  readOnly: boolean;
  onToggleMatching: () => void;
  onClear: () => void;
  onHandOff: (mode: HandOffMode) => void;
}

/** What is selected, and the hand-offs of the selection to the sidecar. */
export function SelectionToolbar(props: SelectionToolbarProps) {
  return (
    <div
      role="toolbar"
      aria-label="Document selection"
      className="flex flex-wrap items-center gap-2 text-xs"
    >
      {props.offerMatching ? (
        <button
          type="button"
          disabled={props.matchingCount === 0}
          onClick={props.onToggleMatching}
          className={buttonClass}
        >
          {props.allMatchingSelected ? "Remove matching" : "Select matching"}
        </button>
      ) : null}
      <span className="text-ink-600 tabular-nums">{`${props.count} selected`}</span>
      {props.count > 0 ? (
        <>
          <button type="button" onClick={props.onClear} className={buttonClass}>
            Clear
          </button>
          <span aria-hidden="true" className="h-4 w-px bg-hairline-track" />
          <button type="button" onClick={() => props.onHandOff("preview")} className={buttonClass}>
            Preview
          </button>
          {!props.readOnly ? (
            <button type="button" onClick={() => props.onHandOff("ask")} className={buttonClass}>
              Ask Merid
            </button>
          ) : null}
          <button type="button" onClick={() => props.onHandOff("corr")} className={buttonClass}>
            Open correspondence
          </button>
        </>
      ) : null}
    </div>
  );
}
