import { listFromBody, readJsonOrThrow } from "@/core/api/readJson";
import { apiUrl } from "@/core/settings";
import type { CaseListRecord } from "../types";

/** Every case including skeleton cases, uncached, for the access-management views. */
export async function loadAllCasesForAccess(): Promise<CaseListRecord[]> {
  const response = await fetch(apiUrl("/api/cases?limit=500&include_skeleton=true"));
  return listFromBody<CaseListRecord>(await readJsonOrThrow(response, "Cases"), "cases");
}
