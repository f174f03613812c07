import { readFileSync } from "node:fs";
import { join } from "node:path";

export type Role = "admin" | "attorney" | "cfo" | "viewer";

export interface DemoUser {
  email: string;
  password: string;
  role: Role;
}

/** The demo users the service wrote to its data directory when it seeded the store. */
export function demoUsers(): DemoUser[] {
  const dir = process.env.MERID_E2E_DATA_DIR;
  if (!dir)
    throw new Error(
      "MERID_E2E_DATA_DIR is not set (run the tests through e2e/run)",
    );
  return readFileSync(join(dir, "initial-credentials.txt"), "utf8")
    .split("\n")
    .filter((line) => line.trim() !== "" && !line.startsWith("#"))
    .map((line) => {
      const [email, password, role] = line.split("\t");
      return { email: email.trim(), password, role: role.trim() as Role };
    });
}

/** The first demo user of a role; attorneys are picked among those who hold cases. */
export function userWithRole(role: Role): DemoUser {
  const user = demoUsers().find(
    (u) =>
      u.role === role && !(role === "attorney" && u.email.startsWith("new.")),
  );
  if (!user) throw new Error(`no demo user with role ${role}`);
  return user;
}
