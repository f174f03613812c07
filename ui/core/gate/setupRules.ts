export const MIN_PASSWORD_LENGTH = 12;

/** The refusal text for a new password and its confirmation, or null when they may be sent. */
export function passwordProblem(password: string, confirmation: string): string | null {
  if (Array.from(password).length < MIN_PASSWORD_LENGTH) return "Use at least 12 characters.";
  if (password !== confirmation) return "The passwords do not match.";
  return null;
}

/** Choosing the chosen colour again clears the choice. */
export function toggleColor(current: string | null, picked: string): string | null {
  return current === picked ? null : picked;
}
