import { useMutation, useQueryClient } from '@tanstack/react-query';
import { projectsApi, type ProjectModel } from '../../projects';
import { queryKeys } from '../bridge';
import { normalizeSections, useNavigation } from '../navigation';

interface SetSectionsVariables {
  projectId: string;
  sections: string[];
}

/** Switches a project's sections, showing the change at once and putting the list back on failure. */
export function useSetProjectSections() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ projectId, sections }: SetSectionsVariables) =>
      projectsApi.setSections(projectId, sections),
    onMutate: async ({ projectId, sections }: SetSectionsVariables) => {
      // A list answer still on its way would otherwise overwrite the optimistic one.
      await queryClient.cancelQueries({ queryKey: queryKeys.projects() });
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
        projects?.map((project) => (project.id === projectId ? { ...project, sections: next } : project)),
      );
      return { kept };
    },
    onError: (_error, _variables, context) => {
      if (context?.kept !== undefined) queryClient.setQueryData(queryKeys.projects(), context.kept);
    },
    onSuccess: (project, { projectId }) => {
      queryClient.setQueryData<ProjectModel[]>(queryKeys.projects(), (projects) =>
        projects?.map((entry) => (entry.id === projectId ? project : entry)),
      );
    },
  });
}
