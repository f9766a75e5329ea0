// qscript [--time-limit MS] [--also FILE]... FILE [ARGS]: runs a script file as the program
// does, with the system object. What the script prints goes to standard output as lines as
// it comes; each error goes to standard error as kind|line|pos|text. The exit status is 1
// when a script failed, 2 when it could not start. Scripts named with --also run at the
// same time in the same process. After the time limit (or Ctrl+C) the scripts are stopped;
// one still running a while later (a loop that calls no member) is left and reported.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/win/wide_view.h"
#include "framework/win/worker_thread_win.h"
#include "scripting/win/script_runner_win.h"

using namespace quillora;

namespace {

std::mutex outputLock;
std::vector<TScript*> running;
std::mutex runningLock;

void Write(FILE* stream, const WideString& line) {
  const std::string bytes = WideToUtf8(line) + "\n";
  std::lock_guard guard(outputLock);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

void Report(const TScriptEngineErrorList& list, TErrorListChange change) {
  if (change != TErrorListChange::Appended) return;
  const TScriptEngineError entry = list.Entry(list.Count() - 1);
  if (entry.Kind == TScriptErrorKind::Message) {
    Write(stdout, entry.Text);
    return;
  }
  Write(stderr, Utf8ToWide(std::to_string(static_cast<int>(entry.Kind)) + "|" + std::to_string(entry.Line) + "|" +
                           std::to_string(entry.Pos) + "|") +
                    entry.Text);
}

void StopAll() {
  std::lock_guard guard(runningLock);
  for (TScript* script : running) script->Stop();
}

std::atomic<bool> interrupted{false};

BOOL WINAPI OnConsoleControl(DWORD) {
  interrupted = true;
  StopAll();
  return TRUE;
}

WideString Quoted(const WideString& argument) {
  return argument.find_first_of(u" \t") == WideString::npos ? argument : u"\"" + argument + u"\"";
}

int Usage() {
  std::fputs("usage: qscript [--time-limit MS] [--also FILE]... FILE [ARGS]\n", stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int timeLimit = -1;
  std::vector<WideString> files;
  int i = 1;
  for (; i < argc; ++i) {
    const WideString arg = FromWin(argv[i]);
    if (arg == u"--time-limit" && i + 1 < argc) {
      timeLimit = _wtoi(argv[++i]);
    } else if (arg == u"--also" && i + 1 < argc) {
      files.push_back(FromWin(argv[++i]));
    } else {
      break;
    }
  }
  if (i >= argc) return Usage();
  files.insert(files.begin(), FromWin(argv[i++]));
  WideString paramText;
  for (; i < argc; ++i) paramText += (paramText.empty() ? u"" : u" ") + Quoted(FromWin(argv[i]));

  TMainThreadCalls mainThreadCalls;
  std::vector<std::unique_ptr<TScript>> scripts;
  try {
    for (const WideString& file : files) {
      auto script = std::make_unique<TScript>();
      script->LoadFromFile(file);
      script->SetParamText(paramText);
      script->Errors().SetOnChange(Report);
      scripts.push_back(std::move(script));
    }
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    for (auto& script : scripts) {
      {
        std::lock_guard guard(runningLock);
        running.push_back(script.get());
      }
      script->Start();
    }
  } catch (const Exception& error) {
    Write(stderr, u"qscript: " + error.Message());
    StopAll();
    return 2;
  }
  const DWORD started = GetTickCount();
  bool stopped = false;
  DWORD stoppedAt = 0;
  for (auto& script : scripts) {
    while (!script->WaitFor(50)) {
      if (!stopped && (interrupted || (timeLimit >= 0 && GetTickCount() - started >= static_cast<DWORD>(timeLimit)))) {
        stopped = true;
        stoppedAt = GetTickCount();
        StopAll();
      }
      // A loop that calls no member never sees the stop: no waiting for it without limit.
      if (stopped && GetTickCount() - stoppedAt >= static_cast<DWORD>(TScript::kDestroyWaitMilliseconds)) break;
    }
  }
  {
    std::lock_guard guard(runningLock);
    running.clear();
  }
  bool failed = false;
  for (size_t k = 0; k < scripts.size(); ++k) {
    failed = failed || scripts[k]->Errors().HasErrors();
    if (scripts[k]->IsRunning()) {
      failed = true;
      Write(stderr, u"qscript: " + files[k] + u" did not stop; it was left running.");
    }
  }
  scripts.clear();  // what did not stop is abandoned here
  return failed ? 1 : 0;
}
