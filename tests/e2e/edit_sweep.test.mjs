// The editing sweep (lib/sweeppages.mjs), its first part: every control of
// the data-bound editing pages, Direct Edit and Dynamic Grid.
import { SWEEP_PARTS, sweepTest } from './lib/sweeppages.mjs';

sweepTest('every control in edit: data-bound pages, Direct Edit and Dynamic Grid', SWEEP_PARTS.first);
