import { useMutation, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { processStagedForCase } from "./queue";
import { stageDocument, uploadDocument } from "./uploadDocument";
import type { UploadResponse } from "./uploadTypes";

/** Which file of a staged batch is on its way. */
export interface StagingProgress {
  index: number;
  total: number;
  name: string;
}

/**
 * Sends the files to the case strictly one after another: a single file as a plain upload,
 * several staged for one later processing run. The first failure ends the batch with its error.
 */
export async function uploadFilesToCase(
  files: readonly File[],
  caseId: number,
  onProgress?: (progress: StagingProgress) => void,
): Promise<UploadResponse[]> {
  if (files.length === 1) return [await uploadDocument(files[0], caseId)];
  const answers: UploadResponse[] = [];
  for (const [i, file] of files.entries()) {
    onProgress?.({ index: i + 1, total: files.length, name: file.name });
    answers.push(await stageDocument(file, caseId));
  }
  return answers;
}

function useQueueInvalidation(queryClient?: QueryClient) {
  const client = useQueryClient(queryClient);
  return () =>
    Promise.all([
      client.invalidateQueries({ queryKey: queryKeys.pipelineQueue() }),
      client.invalidateQueries({ queryKey: queryKeys.pipelineStats() }),
    ]);
}

/** The upload of a batch to one case; files filed before a failure change the queue too. */
export function useUploadFilesToCase(queryClient?: QueryClient) {
  const onSettled = useQueueInvalidation(queryClient);
  return useMutation(
    {
      mutationFn: ({
        files,
        caseId,
        onProgress,
      }: {
        files: readonly File[];
        caseId: number;
        onProgress?: (progress: StagingProgress) => void;
      }) => uploadFilesToCase(files, caseId, onProgress),
      onSettled,
    },
    queryClient,
  );
}

/** The processing run over a case's staged documents. */
export function useProcessStagedForCase(queryClient?: QueryClient) {
  const onSettled = useQueueInvalidation(queryClient);
  return useMutation(
    { mutationFn: (caseId: number) => processStagedForCase(caseId), onSettled },
    queryClient,
  );
}
