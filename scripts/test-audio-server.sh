# Sourced by check.sh: a private PulseAudio daemon with a null sink named "test" whose monitor the
# audio tests record. norewinds=1 keeps the monitor from dropping the start of a new stream. Qt does
# not list monitor sources as inputs, so the monitor is also offered as the ordinary source
# "test_monitor" (module-remap-source), which QAudioSource can record.
start_test_audio_server() {
    export XDG_RUNTIME_DIR
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export LERCHRUF_TEST_AUDIO_RUNTIME_DIR="$XDG_RUNTIME_DIR"
    if pulseaudio -n -D --exit-idle-time=-1 --log-target=stderr \
        --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=test rate=48000 norewinds=1" 2>/dev/null; then
        for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
        pactl set-default-sink test
        pactl load-module module-remap-source master=test.monitor source_name=test_monitor \
            source_properties=device.description=test-monitor >/dev/null ||
            echo "warning: no recordable monitor source; the real audio output test will skip"
        echo "test audio server running in $XDG_RUNTIME_DIR"
    else
        echo "warning: could not start the test audio server; audio output tests will skip"
    fi
}
stop_test_audio_server() {
    pactl exit >/dev/null 2>&1 || true
}
