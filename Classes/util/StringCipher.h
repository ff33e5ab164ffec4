#pragma once
// The local string cipher: scrambles short texts (the remembered account name and password)
// before they go into the stored settings.
//
// Each byte goes through a mirror map (digits "0"<->"9", ..., the bytes 65..122 "A"<->"z", ...;
// every other byte unchanged), then the low byte of the key entry of its position (modulo the
// row length) is added. Mode 0 uses the second key row, every other mode the first. The rows
// are a deployment setting (DeploymentSettings::cipherKeyRows); texts stored by one
// configuration are read back by the same one.
//
// The two-argument forms read the rows of DeploymentSettings::shared() (main loop thread on
// first use); the forms with explicit rows touch nothing else.
#include "util/DeploymentSettings.h"

using CipherKeyRows = DeploymentSettings::CipherKeyRows;

// Scrambles length bytes of buf in place. False, and nothing changed, when buf is null or
// length is not positive.
bool EncryptA(char* buf, int length, int mode);
bool EncryptA(char* buf, int length, int mode, const CipherKeyRows& rows);

// The inverse of EncryptA with the same mode.
bool DecryptA(char* buf, int length, int mode);
bool DecryptA(char* buf, int length, int mode, const CipherKeyRows& rows);

// The mirror map on one byte (its own inverse).
unsigned char CipherMirror(unsigned char c);
