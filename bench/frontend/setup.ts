import { registerFeatures } from "../../frontend/src/app/features";

// The editor's and the frame's registries, filled as the front end fills them while it starts.
registerFeatures();
