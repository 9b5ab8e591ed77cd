; Response file of the database engine's silent setup. The set-up tool fills in SzDir and
; SzDataDir (the installation folder) in a copy of this file before it runs MSDEx86.exe.
[InstallShield Silent]
Version=v5.00.000
File=Response File

[SetupTypeSQL-0]
SzDir=
SzDataDir=
Result=301

[SdFinish-0]
Result=1
bOpt1=0
bOpt2=0
