// StervolR, the batch calculator of surface areas and volumes, as a function.

/** Lines typed one by one, as at a terminal: the batch of a run whose `batch` is null. */
export interface TypedInput {
  /** A line as typed, with its LF (the terminal hands the program CR LF). */
  line(bytes: Uint8Array): void;
  /** The end of the batch, as Ctrl-Z gave it. */
  end(): void;
}

export interface RunOptions {
  /** The environment variable "87": "Y", "N", another value, or left out for not set. */
  env87?: string;
  /** The command line's --quiet: no banner, and fewer words on standard error. */
  quiet?: boolean;
  /** The command line's --strict: exit code 1 where a diagnostic was given and the batch would end with 0. */
  strict?: boolean;
  /** Its abort is the user interrupt (Ctrl-C): exit code 255 and the report so far. */
  signal?: AbortSignal;
  /** The batch typed line by line (see typedInput()); `batch` is then null. */
  input?: TypedInput;
  /**
   * Each write as it comes: 1 the report, 2 standard error, 5 the console
   * (the banner). `bytes` is valid during the call only. With onOutput the
   * result holds no report and no diagnostics.
   */
  onOutput?: (handle: 1 | 2 | 5, bytes: Uint8Array) => void;
  /** A pause of a run from bytes (every pauseEvery ms): `consumed` of `total` bytes read. */
  onPause?: (consumed: number, total: number) => void;
  /** The program waits for a typed line. */
  onWait?: () => void;
  /** How often a run from bytes lets other events in, in milliseconds (default 50). */
  pauseEvery?: number;
}

export interface RunResult {
  /** The report's bytes, exactly as the program writes them (code page 437, CR LF). */
  report: Uint8Array;
  /** The program's exit code: 0, a run-time error's number, 255 for an interrupt. */
  exitCode: number;
  /** What the program wrote to standard error (the diagnostics), as text. */
  diagnostics: string;
}

/** Runs the program on a batch's bytes, as `stervolr < batch` would. */
export function run(batch: Uint8Array | ArrayBuffer | null, options?: RunOptions): Promise<RunResult>;

/** A batch to be typed line by line: pass it as `input`, with `batch` null. */
export function typedInput(): TypedInput;
