/** The message of a thrown value, for the console's notifications and failure lines. */
export const messageOf = (error: unknown) =>
  error instanceof Error ? error.message : String(error);
