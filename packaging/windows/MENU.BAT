@echo off
rem SPDX-License-Identifier: MIT
rem The picture menu. Shows MENU.GIF with KW3 (keys 1 to 3 and Esc) and
rem starts what the key chose, until Esc: 1 VORBLIX, 2 the last game played
rem from the menu, replayed, 3 KW's keyboard test. After a game the menu
rem comes back. Every game the menu starts is recorded (PCHOST_RECORD) into
rem %APPDATA%\vorblix\recordings\LAST.KEYS, with a copy of the score table
rem it started from (LAST.HIS). The game opens full screen, as KW shows the
rem menu, unless the player chose otherwise (PCHOST_FULLSCREEN, or a line
rem of it in the settings file).
setlocal
rem Everything runs in the menu's own folder, wherever it was unzipped or
rem installed; a table the game may not write there goes to %APPDATA%.
cd /d "%~dp0"
for %%f in (KW3.EXE KW6.EXE VORBLIX.EXE MENU.GIF BACK.GIF NOGAME.GIF) do (
  if not exist %%f (
    echo menu: %%f is missing beside MENU.BAT; unzip the whole package again 1>&2
    exit /b 1
  )
)
set "RECORDINGS=%APPDATA%\vorblix\recordings"

:menu
KW3.EXE MENU.GIF
rem Highest first: IF ERRORLEVEL N holds for N and every code above it.
if errorlevel 126 goto unknown
rem The PC layer's own ends, never a key: a refused setting or key script
rem (125), a key script run out (124). It has said why.
if errorlevel 124 exit /b %errorlevel%
if errorlevel 4 goto unknown
if errorlevel 3 goto keys
if errorlevel 2 goto watch
if errorlevel 1 goto play
exit /b 0

:unknown
set CODE=%errorlevel%
echo menu: KW ended with exit code %CODE% 1>&2
exit /b %CODE%

rem Entry 3: KW's keyboard test, then the menu again. KW6 accepts Esc
rem alone: anything else means it could not run.
:keys
KW6.EXE ^& BACK.GIF
if errorlevel 1 exit /b %errorlevel%
goto menu

rem Entry 1: a game, recorded where the recordings' folder can be made.
:play
set "TABLE="
for /f "tokens=2,*" %%a in ('VORBLIX.EXE --help ^| find "High scores: "') do set "TABLE=%%b"
if not exist "%RECORDINGS%\" mkdir "%RECORDINGS%" 2>nul
if not exist "%RECORDINGS%\" (
  call :game
) else (
  if exist "%RECORDINGS%\LAST.HIS" del "%RECORDINGS%\LAST.HIS"
  if defined TABLE if exist "%TABLE%" copy /y "%TABLE%" "%RECORDINGS%\LAST.HIS" >nul
  call :game "PCHOST_RECORD=%RECORDINGS%\LAST.KEYS"
)
rem The game ends with 0; anything else (no display, a bad setting) would
rem only come back, so the menu stops there too.
if errorlevel 1 exit /b %errorlevel%
goto menu

rem Entry 2: the last recorded game replayed by a copy of the game in a
rem folder of its own, from the table the game started from; the player's
rem table is left as it is. Headless (where no window plays) the recording
rem is the replay's key script. With none yet, a page says so.
:watch
if exist "%RECORDINGS%\LAST.KEYS" goto replay
KW6.EXE NOGAME.GIF
if errorlevel 1 exit /b %errorlevel%
goto menu

:replay
set "REPLAY=%TEMP%\vorblix-replay"
if exist "%REPLAY%\" rmdir /s /q "%REPLAY%"
mkdir "%REPLAY%" 2>nul
copy /y VORBLIX.EXE "%REPLAY%\VORBLIX.EXE" >nul 2>&1 || (
  echo menu: the game could not be copied to replay %RECORDINGS%\LAST.KEYS 1>&2
  exit /b 1
)
if exist "%RECORDINGS%\LAST.HIS" copy /y "%RECORDINGS%\LAST.HIS" "%REPLAY%\VORBLIX.HIS" >nul
set "VIDEO=%PCHOST_VIDEO%"
if not defined VIDEO set "VIDEO=window"
pushd "%REPLAY%"
if /i "%VIDEO%"=="window" (
  call :game "PCHOST_PLAY=%RECORDINGS%\LAST.KEYS"
) else (
  call :headless_replay
)
set CODE=%errorlevel%
popd
if not "%CODE%"=="0" exit /b %CODE%
goto menu

:headless_replay
setlocal
for /f "tokens=2 delims==" %%c in ('findstr /b /c:"# PCHOST_CLOCK=" "%RECORDINGS%\LAST.KEYS"') do set "PCHOST_CLOCK=%%c"
set "PCHOST_KEYS=%RECORDINGS%\LAST.KEYS"
VORBLIX.EXE
endlocal & exit /b %errorlevel%

rem The game (the one in the current folder), with the variable given as
rem NAME=VALUE, in KW's display mode unless the player chose one.
:game
setlocal
if not defined PCHOST_FULLSCREEN (
  findstr /r /i /c:"^[ ]*PCHOST_FULLSCREEN" "%APPDATA%\vorblix\pchost.conf" >nul 2>&1 || set "PCHOST_FULLSCREEN=1"
)
if not "%~1"=="" set "%~1"
VORBLIX.EXE
endlocal & exit /b %errorlevel%
