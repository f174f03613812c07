import { useMutation, useQueryClient } from "@tanstack/react-query";
import { setMyColor } from "@/core/session/authApi";
import { resetMe } from "@/core/session/me";
import { queryKeys } from "@/core/queryKeys";

/** Saves the user's signing colour (a palette slug, or null to clear it), then reads me again. */
export function useSetMyColor() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (color: string | null) => setMyColor(color),
    onSuccess: () => {
      resetMe();
      return client.invalidateQueries({ queryKey: queryKeys.me() });
    },
  });
}
