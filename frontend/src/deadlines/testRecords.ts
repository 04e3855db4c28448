// Deadline records as the core answers them, for the screens' tests.

export interface DeadlineRecord {
  id: string;
  projectId: string;
  name: string;
  date: string;
  description: string;
  done: boolean;
  createdAt: string;
}

export function deadlineRecord(fields: Partial<DeadlineRecord> & { id: string }): DeadlineRecord {
  return {
    projectId: "p1",
    name: "",
    date: "2031-05-04T00:00:00Z",
    description: "",
    done: false,
    createdAt: "2030-01-01T00:00:00Z",
    ...fields,
  };
}
