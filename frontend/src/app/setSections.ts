import { useCallback } from "react";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { projectsApi, type ProjectModel } from "../projects";
import { queryKeys } from "../frame/bridge";
import { normalizeSections, useNavigation } from "../frame/navigation";

interface SetSectionsVariables {
  projectId: string;
  sections: string[];
  kept: ProjectModel[] | undefined;
}

/**
 * Switches a project's sections, showing the change at once and putting the list back on failure.
 * The optimistic rewrite happens before the call is queued, so a second switch made straight
 * after the first builds on it instead of on the list as it stood.
 */
export function useSetProjectSections(): (projectId: string, sections: string[]) => void {
  const queryClient = useQueryClient();
  const mutation = useMutation({
    mutationFn: ({ projectId, sections }: SetSectionsVariables) =>
      projectsApi.setSections(projectId, sections),
    onError: (_error, { kept }) => {
      if (kept !== undefined) queryClient.setQueryData(queryKeys.projects(), kept);
    },
    onSuccess: (project, { projectId }) => {
      queryClient.setQueryData<ProjectModel[]>(queryKeys.projects(), (projects) =>
        projects?.map((entry) => (entry.id === projectId ? project : entry)),
      );
    },
  });
  const { mutate } = mutation;

  return useCallback(
    (projectId: string, sections: string[]) => {
      // A list answer still on its way would otherwise overwrite the optimistic one.
      void queryClient.cancelQueries({ queryKey: queryKeys.projects() });
      const kept = queryClient.getQueryData<ProjectModel[]>(queryKeys.projects());
      const before = kept?.find((project) => project.id === projectId)?.sections ?? [];
      const navigation = useNavigation.getState();
      const visiting = navigation.visitingSection;
      if (
        navigation.selectedProjectId === projectId &&
        visiting !== null &&
        before.includes(visiting) &&
        !sections.includes(visiting)
      ) {
        navigation.endVisit();
      }
      const next = normalizeSections(sections);
      queryClient.setQueryData<ProjectModel[]>(queryKeys.projects(), (projects) =>
        projects?.map((project) =>
          project.id === projectId ? { ...project, sections: next } : project,
        ),
      );
      mutate({ projectId, sections, kept });
    },
    [queryClient, mutate],
  );
}
