import { listFromBody, readJsonOrThrow } from "@/core/api/readJson";
import { apiUrl } from "@/core/settings";
import type { AccessUser } from "../utils/counsel";

/** GET /api/access/users: the firm's user list, as offered for assignment. */
export async function fetchAccessUsers(): Promise<AccessUser[]> {
  const response = await fetch(apiUrl("/api/access/users"));
  return listFromBody<AccessUser>(await readJsonOrThrow(response, "Users"), "users");
}
