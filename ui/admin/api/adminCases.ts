import { queryOptions, useQuery } from "@tanstack/react-query";
import { loadAllCasesForAccess } from "@/cases/portfolio";
import { queryKeys } from "@/core/queryKeys";

/** Every case, skeleton cases included: the approval targets and the access views' lists. */
export function adminCaseListQuery() {
  return queryOptions({
    queryKey: queryKeys.caseList({ include_skeleton: true, limit: 500 }),
    queryFn: loadAllCasesForAccess,
  });
}

export const useAdminCaseList = () => useQuery(adminCaseListQuery());
