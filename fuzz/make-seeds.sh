#!/usr/bin/env bash
# Writes the seed corpus fuzz/corpus/TARGET/ anew: small records of the project's generator
# (build/bin/ondalis-cli, from scripts/test.sh or the build in README.md), the bundled sample cut
# down, and crafted cases. The data fuzzers' inputs start with their control byte (DataFuzzCase.h).
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/bin/ondalis-cli
[ -x "$cli" ] || { echo "build the project first: $cli is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=fuzz/corpus
rm -rf "$out"
mkdir -p "$out"/{config_strict,config_tolerant,data_ascii,data_binary,data_binary32,data_float32,cff_split}

gen() {  # NAME ARGS...: a record of 3 analog channels at 1200 Hz on 60 Hz, 36 samples
    local name=$1
    shift
    "$cli" generate "$work/$name" --analog 3 --rate 1200 --frequency 60 --duration 0.03 --seed 7 "$@" >/dev/null
}
gen bin2 --digital 2 --type binary
gen asc2 --digital 2 --type ascii
gen bin17 --digital 17 --type binary
gen asc17 --digital 17 --type ascii
gen old --digital 2 --type ascii --revision 1991 --rate 4000 --frequency 50
gen oldbin --digital 2 --type binary --revision 1991 --rate 4000 --frequency 50
"$cli" generate "$work/relay" --relay-layout --digital 2 --duration 0.01 --type ascii --station "M-ARC R7100" >/dev/null

python3 - "$work" "$out" <<'PY'
import base64, os, struct, sys

work, out = sys.argv[1], sys.argv[2]
def read(name):
    with open(os.path.join(work, name), 'rb') as f:
        return f.read()
def write(target, name, data):
    with open(os.path.join(out, target, name), 'wb') as f:
        f.write(data)
def sample(name):
    with open(os.path.join('samples', name), 'rb') as f:
        return f.read()

# Configurations.
for target in ('config_strict', 'config_tolerant'):
    write(target, 'gen-1999-binary.cfg', read('bin2.cfg'))
    write(target, 'gen-1999-ascii-17d.cfg', read('asc17.cfg'))
    write(target, 'gen-1991-ascii.cfg', read('old.cfg'))
    write(target, 'gen-relay.cfg', read('relay.cfg'))
    write(target, 'sample.cfg', sample('sample.cfg'))
cfg = read('bin2.cfg').decode()
lines = cfg.split('\n')
def edited(**changes):
    copy = list(lines)
    for index, text in changes.items():
        copy[int(index[1:])] = text
    return '\n'.join(copy).encode()
crafted = {
    'rev2013-binary32.cfg': edited(l0='Ondalis synthetic,GEN-1,2013', l12='BINARY32') + b'-5h30,0\nB,3\n',
    'rev2013-float32.cfg': edited(l0='Ondalis synthetic,GEN-1,2013', l12='float32', l13='1000') + b'+10h,+10h\nF,0\n',
    'no-rates.cfg': edited(l8='0', l9='0,36'),
    'two-rates.cfg': edited(l8='2', l9='1200,18\n600,36'),
    'loose-fields.cfg': edited(l1=' 5, 3a ,2d ', l2='1,IA-1,A,Bay 1,A,2e-3,0,0,-32767,32767,1200,5,s,', l7='60.0'),
    'no-revision.cfg': edited(l0='Ondalis synthetic,GEN-1'),
    'cp949-station.cfg': edited(l0='\uc11c\uc6b8 \ubcc0\uc804\uc18c,GEN-1,1999').decode().encode('cp949'),
    'bom-crlf.cfg': b'\xef\xbb\xbf' + cfg.replace('\n', '\r\n').encode(),
    'zero-frequency.cfg': edited(l7='0'),
}
for name, data in crafted.items():
    write('config_tolerant', name, data)
    write('config_strict', name, data)

# Data: the control byte, then the data file (see DataFuzzCase.h).
def binary_records(data, digital):
    size = 8 + 2 * 3 + 2 * ((digital + 15) // 16)
    for at in range(0, len(data) - size + 1, size):
        yield data[at:at + 8], struct.unpack_from('<3h', data, at + 8), data[at + 14:at + size]
def widened(data, digital, real):
    outb = b''
    for head, values, states in binary_records(data, digital):
        outb += head + b''.join(struct.pack('<f', v * 0.5) if real else struct.pack('<i', v * 1000) for v in values) + states
    return outb
asc2, asc17, old = read('asc2.dat'), read('asc17.dat'), read('old.dat')
bin2, bin17, oldbin = read('bin2.dat'), read('bin17.dat'), read('oldbin.dat')
for control, name, data in ((0x00, 'strict', asc2), (0x01, 'tolerant', asc2), (0x08, 'strict-pieces', asc2),
                            (0x03, 'tolerant-no-rates', asc2), (0x05, 'two-rates-17d', asc17), (0x06, 'rev1991', old)):
    write('data_ascii', 'gen-%s.bin' % name, bytes([control]) + data)
ascii_lines = asc2.split(b'\n')
write('data_ascii', 'missing-and-tail.bin', b'\x71' + b'\n'.join(ascii_lines[:3]) + b'\n4,2500,99999,,5,0,1\n5,-3,1,2,3,1,0')
write('data_ascii', 'gen-first-lines.bin', b'\x00' + b'\n'.join(ascii_lines[:8]))
for control, name, data in ((0x00, 'strict', bin2), (0x01, 'tolerant', bin2), (0x09, 'tolerant-pieces', bin2),
                            (0x03, 'tolerant-no-rates', bin2), (0x05, 'two-rates-17d', bin17), (0x06, 'rev1991', oldbin)):
    write('data_binary', 'gen-%s.bin' % name, bytes([control]) + data)
write('data_binary', 'sample-cut.bin', b'\x00' + sample('sample.dat')[:26 * 40])
write('data_binary', 'missing-mark.bin', b'\xf1' + bin2[:16 * 4] + b'\x05\x00\x00\x00\x10\x27\x00\x00\x00\x80\x00\x80\x00\x80\x03\x00')
for target, real in (('data_binary32', False), ('data_float32', True)):
    for control, name, data, digital in ((0x01, 'one-rate', bin2, 2), (0x03, 'no-rates', bin2, 2),
                                         (0x05, 'two-rates-17d', bin17, 17), (0x07, 'time-lines', bin2, 2),
                                         (0x09, 'pieces', bin2, 2)):
        write(target, 'gen-%s.bin' % name, bytes([control]) + widened(data, digital, real))
special = struct.pack('<II', 1, 0) + struct.pack('<III', 0x7fc00000, 0x7f800000, 0x80000000) + b'\x01\x00'
write('data_float32', 'not-numbers.bin', b'\x01' + special + special.replace(b'\x01\x00\x00\x00', b'\x02\x00\x00\x00', 1))
write('data_binary32', 'missing-mark.bin', b'\x01' + special)

# Single-file records.
def cff(cfg, dat_line, dat, hdr=None, inf=None):
    text = b'--- file type: CFG ---\r\n' + cfg
    if inf is not None:
        text += b'--- file type: INF ---\r\n' + inf
    if hdr is not None:
        text += b'--- file type: HDR ---\r\n' + hdr
    return text + b'--- file type: ' + dat_line + b' ---\r\n' + dat
hdr = read('bin2.hdr')[:300] + b'\n'
write('cff_split', 'gen-ascii.cff', cff(read('asc2.cfg'), b'DAT ASCII', asc2, hdr))
write('cff_split', 'gen-binary.cff', cff(read('bin2.cfg'), b'DAT BINARY: %d' % len(bin2), bin2, inf=b'[Public Record]\r\nx=1\r\n'))
write('cff_split', 'gen-base64.cff', cff(read('bin2.cfg'), b'DAT BINARY base64', base64.encodebytes(bin2)))
wide = widened(bin2, 2, False)
write('cff_split', 'binary32.cff', cff(crafted['rev2013-binary32.cfg'], b'DAT BINARY32: %d' % len(wide), wide))
real = widened(bin2, 2, True)
write('cff_split', 'float32.cff', cff(crafted['rev2013-float32.cfg'], b'DAT FLOAT32: %d' % len(real), real))
sample_dat = sample('sample.dat')[:26 * 40]
write('cff_split', 'sample-cut.cff', cff(sample('sample.cfg').replace(b'1920,1920', b'1920,40'),
                                         b'DAT BINARY: %d' % len(sample_dat), sample_dat, sample('sample.hdr')))
PY
du -sh "$out"/*
