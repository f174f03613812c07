import { captionDisplay } from "@/core/cases/captionDisplay";

interface CaseNames {
  id: number;
  case_caption?: string | null;
  claimant_name?: string | null;
}

const text = (value: string | null | undefined) => (value ?? "").trim();

/** The intake target selector's name of a case: its caption, else its claimant, else "Unknown". */
export function intakeCaseName(c: CaseNames): string {
  const caption = text(c.case_caption);
  return caption ? captionDisplay(caption) : text(c.claimant_name) || "Unknown";
}

/** The reassign selector's name of a case: its claimant, else its caption, else "Case #<id>". */
export function reassignCaseName(c: CaseNames): string {
  const caption = text(c.case_caption);
  return text(c.claimant_name) || (caption ? captionDisplay(caption) : `Case #${c.id}`);
}
