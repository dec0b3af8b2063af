@echo off
rem Nightly backup: copies the project tree and keeps a log.
:: Usage: backup.bat [target-dir]
setlocal enabledelayedexpansion

set "SOURCE=%~dp0src"
set TARGET=%1
if "%TARGET%"=="" set TARGET=D:\Backup\%DATE:~-4%
set /a COUNT=0
set LOG=%TEMP%\backup.log

call :prepare "%TARGET%"
if errorlevel 1 goto :fail

for %%f in ("%SOURCE%\*.txt" "%SOURCE%\*.ini") do (
    echo Copying %%~nxf
    copy /y "%%f" "%TARGET%\" >nul 2>&1
    if not errorlevel 1 (
        set /a COUNT+=1
        echo !COUNT! files so far >> "%LOG%"
    ) else (
        echo Failed on %%f ^& continuing
    )
)
echo.
echo Copied %COUNT% files to %TARGET%.
goto :eof

:prepare
REM create the target directory when needed
if not exist %1 mkdir %1
exit /b 0

:fail
echo Backup failed with code %errorlevel% & rem keep the window open
pause
endlocal
exit /b 2
