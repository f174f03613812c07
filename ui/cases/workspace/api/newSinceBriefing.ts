import { readJsonOrThrow } from "@/core/api/readJson";
import { apiUrl } from "@/core/settings";
import type { NewSinceBriefing } from "../utils/caseRecord";

/** GET /api/cases/{id}/new-since-briefing. */
export async function fetchNewSinceBriefing(caseId: number | string): Promise<NewSinceBriefing> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/new-since-briefing`));
  return readJsonOrThrow<NewSinceBriefing>(response, "New-since-briefing");
}
